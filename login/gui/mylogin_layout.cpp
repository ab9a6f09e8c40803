/*
 * Creates the login dialog's native window and stacks its controls in a single centred column,
 * then shrinks the window around them. The dialog must still be uncreated when build is called,
 * since Create runs here and the controls need it as their parent. The dialog owns the controls
 * and the sizer, so the pointers kept in the layout are valid just as long as the dialog lives.
 */
#include "login/mylogin_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "login/mylogin_gui_util.h"

namespace {
constexpr int cell_border = 5;
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
const wxSize passphrase_size(534, 22);
const wxSize salt_size(570, 22);
const wxColour login_back(250, 150, 150);
const wxColour warning_fore(197, 5, 5);
const wxColour warning_back(250, 212, 212);
}  // namespace

void mylogin_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, const ids& n) {
  using login_gui::sans;
  d->Create(parent, id, _("lgn"), pos, size,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP | wxBORDER_THEME |
                wxBORDER_RAISED,
            "id");
  // With one column and no gaps each Add starts a new row, so the order of the Add calls is the
  // order on screen. A border of 5 on every side leaves 5 + 5 = 10 pixels between neighbours, and
  // the salt field makes the column at least 570 + 2 * 5 = 580 wide.
  wxFlexGridSizer* grid = new wxFlexGridSizer(1, 0, 0);

  prompt = new wxStaticText(d, n.text1, _("Type your Passphrase:"), wxDefaultPosition,
                            wxDefaultSize, 0, "ID_STATICTEXT1");
  prompt->SetFont(sans(title_points));
  grid->Add(prompt, 1, cell_flags, cell_border);

  // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and Enter would not reach
  // the do_login handler bound to this id.
  passphrase = new wxTextCtrl(d, n.field1, wxEmptyString, wxDefaultPosition, passphrase_size,
                              wxTE_PASSWORD | wxTE_PROCESS_ENTER, wxDefaultValidator,
                              "ID_TEXTCTRL1");
  passphrase->SetFont(sans(small_points));
  grid->Add(passphrase, 1, cell_flags, cell_border);

  login = new wxButton(d, n.button1, _("Login"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "ID_BUTTON1");
  login->SetBackgroundColour(login_back);
  login->SetFont(sans(title_points));
  grid->Add(login, 1, cell_flags, cell_border);

  warning = new wxStaticText(d, n.text2,
                             _("Attention: NEVER leave Quillmark unattended in logged-in state!"),
                             wxDefaultPosition, wxDefaultSize,
                             wxBORDER_THEME | wxBORDER_SUNKEN | wxBORDER_RAISED,
                             "ID_STATICTEXT2");
  warning->SetForegroundColour(warning_fore);
  warning->SetBackgroundColour(warning_back);
  warning->SetFont(sans(warning_points));
  grid->Add(warning, 1, cell_flags, cell_border);

  // The text is a placeholder: the dialog's constructor replaces it whole with the logic's
  // salt_field(). Disabling the field stops typing, not ChangeValue.
  salt = new wxTextCtrl(d, n.field2, _("Salt: "), wxDefaultPosition, salt_size, 0,
                        wxDefaultValidator, "ID_TEXTCTRL2");
  salt->Disable();
  salt->SetFont(sans(small_points));
  grid->Add(salt, 1, cell_flags, cell_border);

  legacy = new wxCheckBox(d, n.legacy, _("legacy passphr\ninterpretation"), wxDefaultPosition,
                          wxDefaultSize, 0, wxDefaultValidator, "ID_LEGACY_BOX");
  legacy->SetValue(false);
  legacy->SetFont(sans(small_points));
  grid->Add(legacy, 1, cell_flags, cell_border);

  d->SetSizer(grid);
  // Fitting comes after the fonts and rows are set, because it measures them; it overrides the
  // size given to Create. SetSizeHints then makes the fitted size the minimum.
  grid->Fit(d);
  grid->SetSizeHints(d);
  passphrase->SetFocus();
}
