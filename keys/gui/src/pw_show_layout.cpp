/*
 * Builds the window that shows the private key: a cancel button beside the notice, and an update
 * button beside the text box. The pointers stay in members, and the dialog puts the secret in and
 * reads the edited text back through them.
 */
#include "keys/pw_show_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using keys_layout::button;
using keys_layout::sans;

namespace {
constexpr int columns = 2;
constexpr int cell_border = 5;
constexpr int button_points = 7;
constexpr int notice_points = 11;
constexpr int text_points = 7;
const wxSize text_size(754, 67);
const wxColour cancel_colour(251, 161, 161);
const wxColour update_colour(186, 243, 200);
const wxColour text_colour(120, 11, 11);
const wxColour text_background(246, 211, 211);
}  // namespace

void pw_show_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // The window has to exist before the controls are made as its children.
  d->Create(parent, id, _("Show Private Key"), wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_DIALOG_STYLE, "id");
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);

  cancel = button(d, ids.button1, _("Exit and Cancel"), "ID_BUTTON1", button_points);
  cancel->SetBackgroundColour(cancel_colour);
  grid->Add(cancel, 1, wxALL, cell_border);
  notice = new wxStaticText(
      d, ids.text1, _("See secret private key below, you have 30 seconds to edit and update."),
      wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
  notice->SetFont(sans(notice_points));
  grid->Add(notice, 1, wxALL, cell_border);

  update = button(d, ids.button2, _("Exit and update"), "ID_BUTTON2", button_points);
  update->SetBackgroundColour(update_colour);
  grid->Add(update, 1, wxALL, cell_border);
  // Created empty and filled by the dialog after its handlers are bound. Multi-line lets a long
  // key wrap instead of running out of view.
  text = new wxTextCtrl(d, ids.textctrl1, wxEmptyString, wxDefaultPosition, text_size,
                        wxTE_MULTILINE, wxDefaultValidator, "ID_TEXTCTRL1");
  text->SetFont(sans(text_points));
  text->SetForegroundColour(text_colour);
  text->SetBackgroundColour(text_background);
  grid->Add(text, 1, wxALL, cell_border);

  // The grid now belongs to the dialog, and its finished content sets the window's initial and
  // smallest size.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
