/*
 * Creates the dialog window, then fills a grid with three texts above three buttons and sizes the
 * window to fit. The controls are kept in the struct's pointers, while the dialog owns them as
 * their parent. Cells are filled in the order of the Add calls, so that order is the layout.
 */
#include "ecc/dom_mac_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
// Six controls in three columns make two rows: the texts in the first, the buttons in the second.
constexpr int grid_columns = 3;
// Applied on all four sides by wxALL; as the grid's own gaps are 0, neighbouring cells lie 5 + 5 =
// 10 pixels apart.
constexpr int cell_border = 5;
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int alert_points = 16;
constexpr int altered_points = 11;
constexpr int small_points = 8;
const wxColour alert_colour(241, 92, 92);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void dom_mac_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, const ids& n) {
  // The second half of two-step creation: the window must exist before it can be the parent of the
  // controls below.
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  wxFlexGridSizer* grid = new wxFlexGridSizer(grid_columns, 0, 0);

  // The first cell takes text2 and the second text1, so the id numbers do not follow the screen
  // order.
  alert = new wxStaticText(d, n.text2, _("ALERT!!  "), wxDefaultPosition, wxDefaultSize, 0,
                           "ID_STATICTEXT2");
  alert->SetForegroundColour(alert_colour);
  alert->SetFont(sans(alert_points));
  grid->Add(alert, 1, cell_flags, cell_border);

  altered = new wxStaticText(d, n.text1, _("External agent altered the domain list!  "),
                             wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
  altered->SetFont(sans(altered_points));
  grid->Add(altered, 1, cell_flags, cell_border);

  proceed = new wxStaticText(d, n.text3, _("How should we proceed?"), wxDefaultPosition,
                             wxDefaultSize, 0, "ID_STATICTEXT3");
  proceed->SetFont(sans(small_points));
  grid->Add(proceed, 1, cell_flags, cell_border);

  accept = new wxButton(d, n.button1, _("Just accept changes\nreckless unless you edited the file."),
                        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON1");
  accept->SetFont(sans(small_points));
  grid->Add(accept, 1, cell_flags, cell_border);

  check_all = new wxButton(d, n.button2, _("Check all domains thoroughly\nrecommended"),
                           wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2");
  check_all->SetFont(sans(small_points));
  grid->Add(check_all, 1, cell_flags, cell_border);

  minilist = new wxButton(d, n.button3,
                          _("Ignore domain portfolio \nand start on minilist.\ntemporary defense."),
                          wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON3");
  // The dialog comes up right after other messages: a stray Return must
  // land on the safe answer, not on the first button. It has the focus;
  // no button is the default, so Return acts only where the focus is.
  minilist->SetFocus();
  minilist->SetFont(sans(small_points));
  grid->Add(minilist, 1, cell_flags, cell_border);

  // The sizer is set last, when all fonts are chosen, so Fit measures the final text sizes;
  // SetSizeHints then keeps the user from shrinking the dialog below that size.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
