/*
 * Creates the passphrase prompt's native window without a title and places its controls one below
 * the other, sized to fit. It runs once on a dialog not yet created. Afterwards the dialog owns
 * the controls and the sizer, and the layout keeps plain pointers for reading and filling the
 * fields.
 */
#include "login/pw_request_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "login/mylogin_gui_util.h"
#include "login/pw_request_logic.h"

namespace {
constexpr int cell_border = 5;
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int heading_points = 11;
constexpr int small_points = 8;
const wxSize prompt_size(613, 22);
const wxSize passphrase_size(614, 22);
const wxSize submit_size(85, 23);
const wxColour passphrase_back(253, 208, 208);
const wxColour submit_back(195, 253, 200);
}  // namespace

void pw_request_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size, const ids& n) {
  using login_gui::sans;
  d->Create(parent, id, wxEmptyString, pos, size,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "id");
  wxFlexGridSizer* grid = new wxFlexGridSizer(1, 0, 0);

  // The heading is a named constant, so _() looks up its translation by value at run time; a tool
  // that collects literal strings from _() calls does not find it here.
  heading = new wxStaticText(d, n.text1, _(pw_request_text::heading), wxDefaultPosition,
                             wxDefaultSize, 0, "ID_STATICTEXT1");
  heading->SetFont(sans(heading_points));
  grid->Add(heading, 1, cell_flags, cell_border);

  // Built empty; the pw_request constructor puts the caller's prompt in after build returns.
  prompt = new wxTextCtrl(d, n.field1, wxEmptyString, wxDefaultPosition, prompt_size, 0,
                          wxDefaultValidator, "ID_TEXTCTRL1");
  prompt->SetFont(sans(small_points));
  grid->Add(prompt, 1, cell_flags, cell_border);

  // This field asks for Enter events and the prompt field above does not, which matches the single
  // wxEVT_TEXT_ENTER binding in pw_request. At 614 + 2 * 5 = 624 pixels it needs the most width of
  // the fixed-size controls.
  passphrase = new wxTextCtrl(d, n.field2, wxEmptyString, wxDefaultPosition, passphrase_size,
                              wxTE_PASSWORD | wxTE_PROCESS_ENTER, wxDefaultValidator,
                              "ID_TEXTCTRL2");
  passphrase->SetBackgroundColour(passphrase_back);
  passphrase->SetFont(sans(small_points));
  grid->Add(passphrase, 1, cell_flags, cell_border);

  submit = new wxButton(d, n.button1, _("Submit"), wxDefaultPosition, submit_size, 0,
                        wxDefaultValidator, "ID_BUTTON1");
  submit->SetBackgroundColour(submit_back);
  submit->SetFont(sans(small_points));
  grid->Add(submit, 1, cell_flags, cell_border);

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  // Focus is set last, so that typing goes to the passphrase and not to the prompt field, which
  // was created earlier.
  passphrase->SetFocus();
}
