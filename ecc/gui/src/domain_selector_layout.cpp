/*
 * Builds the window of the domain list dialog: it creates the dialog d, fills it with a list, a
 * label, a heading and thirteen buttons, and keeps a pointer to each control. The controls go into
 * a three-column grid, and the order in which they are added alone decides their cells. No handler
 * is bound here; the caller's ids are there for that. The dialog owns the controls and the grid,
 * so the pointers must not be deleted and are invalid once it is destroyed.
 */
#include "ecc/domain_selector_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int big_points = 10;
constexpr int heading_points = 11;
constexpr int small_points = 7;
// Without an alignment flag a control sits at the top left of its cell.
constexpr int none = wxALL;
constexpr int bottom = wxALL | wxALIGN_BOTTOM;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int centred_vertically = wxALL | wxALIGN_CENTER_VERTICAL;
constexpr int centred_horizontally = wxALL | wxALIGN_CENTER_HORIZONTAL;
constexpr int right_centred = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
const wxSize heading_size(270, 23);
// With cell_border on both sides the list takes 298 by 283 pixels, so the middle column is at
// least 298 wide and the 270 wide heading is centred in it.
const wxSize list_size(288, 273);
const wxColour ok_colour(149, 250, 143);
const wxColour discard_colour(240, 226, 141);
const wxColour permanent_text(195, 10, 10);
const wxColour permanent_colour(255, 224, 254);

// A function rather than a constant like the sizes above, because a wxFont needs the toolkit
// running, which is not yet so during static initialisation.
wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

wxButton* button(wxDialog* d, long id, const wxString& text, const char* name, int points) {
  auto* b = new wxButton(d, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                         name);
  b->SetFont(sans(points));
  return b;
}
}  // namespace

void domain_selector_layout::build(wxDialog* d, wxWindow* parent, const ids& ids) {
  // Controls can name d as their parent only after this call. The last argument is the window's
  // name, a literal text, not an id.
  d->Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_DIALOG_STYLE, "wxID_ANY");
  // Zero rows means as many as the content needs: 16 controls in 3 columns fill five rows and one
  // cell of a sixth.
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);

  ok = button(d, ids.button1, _("Ok/\naccept changes\nfor session"), "ID_BUTTON1", big_points);
  ok->SetBackgroundColour(ok_colour);
  grid->Add(ok, 1, bottom, cell_border);
  heading = new wxTextCtrl(d, ids.field1, _("Chose Domain!"), wxDefaultPosition, heading_size, 0,
                           wxDefaultValidator, "ID_TEXTCTRL1");
  heading->Disable();
  heading->SetFont(sans(heading_points));
  grid->Add(heading, 1, centred, cell_border);
  discard = button(d, ids.button2, _("Exit\ndiscard sessions\nchanges"), "ID_BUTTON2",
                   big_points);
  discard->SetBackgroundColour(discard_colour);
  grid->Add(discard, 1, none, cell_border);

  label = new wxStaticText(d, ids.text1, _("Select Domain!"), wxDefaultPosition, wxDefaultSize,
                           0, "ID_STATICTEXT1");
  label->SetFont(sans(small_points));
  grid->Add(label, 1, right_centred, cell_border);
  // Starts without rows. The style must stay unsorted, because domain_selector_logic takes row i
  // for list entry i.
  list = new wxListBox(d, ids.list1, wxDefaultPosition, list_size, 0, nullptr, wxLB_SINGLE,
                       wxDefaultValidator, "ID_LISTBOX1");
  list->SetFont(sans(small_points));
  grid->Add(list, 1, bottom, cell_border);
  set_default = button(d, ids.button9, _("Set as new\ndefault"), "ID_BUTTON9", small_points);
  grid->Add(set_default, 1, centred_vertically, cell_border);

  remove = button(d, ids.button3, _("Delete\nDomain"), "ID_BUTTON3", small_points);
  grid->Add(remove, 1, none, cell_border);
  sort_asc = button(d, ids.button4, _("Sort for\nsize asc"), "ID_BUTTON4", small_points);
  grid->Add(sort_asc, 1, centred_horizontally, cell_border);
  sort_desc = button(d, ids.button5, _("Sort for\nsize desc"), "ID_BUTTON5", small_points);
  grid->Add(sort_desc, 1, none, cell_border);

  import = button(d, ids.button7, _("Import new\ndomain(s)"), "ID_BUTTON7", small_points);
  grid->Add(import, 1, none, cell_border);
  move_top = button(d, ids.button6, _("Move to top"), "ID_BUTTON6", small_points);
  grid->Add(move_top, 1, centred_horizontally, cell_border);
  move_bottom = button(d, ids.button8, _("Move to\nbottom"), "ID_BUTTON8", small_points);
  grid->Add(move_bottom, 1, none, cell_border);

  export_one = button(d, ids.button10, _("Export domain"), "ID_BUTTON10", small_points);
  grid->Add(export_one, 1, centred_vertically, cell_border);
  analyze = button(d, ids.button11, _("Analyze/check\ndomain"), "ID_BUTTON11", small_points);
  grid->Add(analyze, 1, centred, cell_border);
  make_permanent =
      button(d, ids.button12, _("Make changes\npermanent"), "ID_BUTTON12", small_points);
  make_permanent->SetForegroundColour(permanent_text);
  make_permanent->SetBackgroundColour(permanent_colour);
  grid->Add(make_permanent, 1, centred_vertically, cell_border);

  show_params =
      button(d, ids.button13, _("show domain\nparameters"), "ID_BUTTON13", small_points);
  grid->Add(show_params, 1, bottom, cell_border);

  d->SetSizer(grid);
  // Fit measures the controls, so it has to follow the last Add and SetFont; SetSizeHints then
  // makes that size the minimum.
  grid->Fit(d);
  grid->SetSizeHints(d);
}
