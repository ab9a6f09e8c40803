/*
 * Creates the set-up dialog's window and places its controls in a two-column grid, filled left to
 * right and row by row in the order of the calls. Local helpers create the texts and input fields,
 * while the single button is added by hand. The dialog owns the controls, and the struct only
 * keeps pointers to them for the code that reads and fills the fields.
 */
#include "login/hatching_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "login/mylogin_gui_util.h"

namespace {
constexpr int grid_columns = 2;
constexpr int cell_border = 5;
// Centres each control at its own size, with the border on all four sides.
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
const wxColour dialog_back(222, 177, 177);
const wxColour advice_fore(141, 15, 15);
const wxColour hatch_back(174, 245, 182);
}  // namespace

void hatching_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                            const wxSize& size, const ids& n) {
  using login_gui::sans;
  // The window has to exist before any control can be created with it as parent.
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  d->SetBackgroundColour(dialog_back);
  // Nine controls fill five rows: heading and advice share the first, the next three each pair a
  // label with its field, and the button stands alone at the lower left.
  wxFlexGridSizer* grid = new wxFlexGridSizer(grid_columns, 0, 0);

  auto text = [&](long tid, const wxString& label, const char* name, int points, bool bold) {
    auto* t = new wxStaticText(d, tid, label, wxDefaultPosition, wxDefaultSize, 0, name);
    t->SetFont(sans(points, bold));
    grid->Add(t, 1, cell_flags, cell_border);
    return t;
  };
  auto field = [&](long fid, long style, const char* name) {
    auto* f = new wxTextCtrl(d, fid, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                             wxDefaultValidator, name);
    f->SetFont(sans(8));
    grid->Add(f, 1, cell_flags, cell_border);
    return f;
  };

  heading = text(n.text3, _("Select a passphrase"), "ID_STATICTEXT3", 13, true);
  advice = text(n.text4, _("Make it long, less than 14 chars is reckless!"), "ID_STATICTEXT4",
                11, false);
  advice->SetForegroundColour(advice_fore);
  label1 = text(n.text1, _("Carefully select a fairly \nstrong login-Passphrase:"),
                "ID_STATICTEXT1", 10, false);
  first = field(n.field1, wxTE_PASSWORD, "ID_TEXTCTRL1");
  label2 = text(n.text2, _("Type again:"), "ID_STATICTEXT2", 9, false);
  // Only this second field reports Enter, so the key submits once both entries can have been
  // typed.
  second = field(n.field2, wxTE_PASSWORD | wxTE_PROCESS_ENTER, "ID_TEXTCTRL2");
  label5 = text(n.text5, _("Salt in hex notation:"), "ID_STATICTEXT5", 10, false);
  salt = field(n.salt, 0, "ID_SALT_INI");

  hatch = new wxButton(d, n.button1, _("Hatch and imprint"), wxDefaultPosition, wxDefaultSize, 0,
                       wxDefaultValidator, "ID_BUTTON1");
  hatch->SetBackgroundColour(hatch_back);
  hatch->SetFont(sans(10));
  grid->Add(hatch, 1, cell_flags, cell_border);

  d->SetSizer(grid);
  // Sizes the window to its contents, then makes that the smallest size allowed; a control added
  // after this would not be counted.
  grid->Fit(d);
  grid->SetSizeHints(d);
  // Lets the user start typing at once in the first passphrase field.
  first->SetFocus();
}
