/*
 * Creates the dialog window and fills a two-column grid with its controls. Three local helpers
 * each create a control, set its font and add it to the grid, so the order of the calls decides
 * the place on screen: left cell, right cell, next row. The dialog owns the controls as their
 * parent; the pointers kept in the struct are valid only while it lives.
 */
#include "login/chang_pasphr_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "login/mylogin_gui_util.h"

namespace {
constexpr int grid_columns = 2;
constexpr int cell_border = 5;
// Without wxEXPAND a control keeps its own best size and is centred in its cell.
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int label_points = 8;
constexpr int field_points = 7;
const wxColour dialog_back(221, 183, 183);
const wxColour exit_back(249, 200, 200);
const wxColour change_back(121, 245, 165);
}  // namespace

// Expects a dialog made with the default constructor and not yet created, and is meant to run once
// for it.
void chang_pasphr_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                const wxSize& size, const ids& n, int factor_min,
                                int factor_max) {
  using login_gui::sans;
  // Must come first, since the controls below need an existing window as parent.
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  d->SetBackgroundColour(dialog_back);
  // The grid's own gaps are 0, so spacing comes from the cell borders: 5 + 5 = 10 pixels between
  // neighbours. Rows are added as needed: 13 controls and one spacer fill 14 cells, or 7 rows.
  wxFlexGridSizer* grid = new wxFlexGridSizer(grid_columns, 0, 0);

  auto button = [&](long bid, const wxString& label, const char* name, int points) {
    auto* b = new wxButton(d, bid, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                           name);
    b->SetFont(sans(points));
    grid->Add(b, 1, cell_flags, cell_border);
    return b;
  };
  auto text = [&](long tid, const wxString& label, const char* name, int points) {
    auto* t = new wxStaticText(d, tid, label, wxDefaultPosition, wxDefaultSize, 0, name);
    t->SetFont(sans(points));
    grid->Add(t, 1, cell_flags, cell_border);
    return t;
  };
  auto field = [&](long fid, long style, const char* name) {
    auto* f = new wxTextCtrl(d, fid, wxEmptyString, wxDefaultPosition, wxDefaultSize, style,
                             wxDefaultValidator, name);
    f->SetFont(sans(field_points));
    grid->Add(f, 1, cell_flags, cell_border);
    return f;
  };

  // Sits alone in the first row. The spacer after it takes the right cell; without it every later
  // label would slip into the right column, away from its field.
  exit = button(n.button1, _("Cancel/exit"), "ID_BUTTON1", 11);
  exit->SetBackgroundColour(exit_back);
  // The labels take the left column, each beside its own field.
  grid->Add(-1, -1, 1, cell_flags, cell_border);
  old_label = text(n.text1, _("Type old Passphrase:"), "ID_STATICTEXT1", label_points);
  old_pw = field(n.field1, wxTE_PASSWORD, "ID_TEXTCTRL1");
  new_label = text(n.text2, _("New Passphrase:"), "ID_STATICTEXT2", label_points);
  new_pw = field(n.field2, wxTE_PASSWORD, "ID_TEXTCTRL2");
  again_label = text(n.text3, _("Type Again:"), "ID_STATICTEXT3", label_points);
  // wxTE_PROCESS_ENTER is what makes this field send wxEVT_TEXT_ENTER, on which the dialog's Enter
  // handling depends.
  repeat = field(n.field3, wxTE_PASSWORD | wxTE_PROCESS_ENTER, "ID_TEXTCTRL3");
  change = button(n.button2, _("Do Change"), "ID_BUTTON2", label_points);
  change->SetBackgroundColour(change_back);
  new_salt = button(n.button3, _("Change Salt"), "ID_BUTTON3", label_points);
  salt_label = text(n.text5, _("Salt:"), "ID_STATICTEXT5", label_points);
  salt = field(n.field5, 0, "ID_TEXTCTRL5");
  // Disabling stops typing only; code can still set and read the text.
  salt->Disable();
  factor_label = text(n.text4, _("Stretch factor:"), "ID_STATICTEXT4", 9);

  // Starts at factor_min until the dialog sets the current factor.
  factor = new wxSpinCtrl(d, n.spin1, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                          factor_min, factor_max, factor_min, "ID_SPINCTRL1");
  grid->Add(factor, 1, cell_flags, cell_border);

  // Hands the grid to the dialog, which then deletes it. Fit and SetSizeHints measure the
  // contents, so they have to follow the last Add.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
