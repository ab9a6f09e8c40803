/*
 * Lays out the public-key list editor as twelve cells in two columns, so six rows, filled left to
 * right in the order of the Add() calls. The dialog is created before its controls, which need it
 * as parent, and fitted after the last cell. Moving an Add() call moves the control on screen,
 * while the order of creation sets the default Tab order.
 */
#include "keys/delete_pub_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using namespace keys_layout;

namespace {
constexpr int cell = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int exit_cell = wxALL | wxALIGN_CENTER_VERTICAL;
constexpr int exit_points = 11;
constexpr int heading_points = 13;
constexpr int small_points = 8;
constexpr int list_points = 7;
const wxColour background(205, 243, 208);
const wxColour exit_colour(250, 195, 195);
const wxColour heading_colour(8, 117, 14);
const wxColour list_colour(15, 124, 9);
const wxSize export_size(111, 28);
const wxSize import_size(205, 27);
// The widest of the sizes fixed for the left column: with a border of 5 on both sides it makes
// that column at least 127 + 10 = 137 wide.
const wxSize down_size(127, 24);
const wxSize up_size(162, 23);
const wxSize bottom_size(117, 22);
const wxSize top_size(162, 23);
const wxSize delete_size(85, 30);
// With its borders the list needs a cell of 357 by 324, which makes its row by far the tallest.
const wxSize list_size(347, 314);
}  // namespace

void delete_pub_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // The quoted "wxID_ANY" is only the window's name; the identifier is the `id` argument.
  auto* grid = two_columns(d, parent, id, wxDEFAULT_DIALOG_STYLE, "wxID_ANY", background);

  exit = button(d, ids.button2, _("Exit"), "ID_BUTTON2", exit_points);
  exit->SetBackgroundColour(exit_colour);
  grid->Add(exit, 1, exit_cell, cell_border);
  heading = text(d, ids.text1, _("Choose Public\nelliptic key to delete"), "ID_STATICTEXT1",
                 heading_points);
  heading->SetForegroundColour(heading_colour);
  grid->Add(heading, 1, cell, cell_border);

  // Without this empty cell the note would slip into the left column and each later control would
  // change sides.
  grid->Add(0, 0, 1, cell, cell_border);
  idle_note = text(d, ids.text3, _("Closing after 2 min. idle time"), "ID_STATICTEXT3",
                   small_points);
  grid->Add(idle_note, 1, cell, cell_border);

  export_key = button(d, ids.exp_button, _("Export Key"), "ID_EXP_BUTTON", small_points,
                      export_size);
  export_key->SetHelpText(_("Export selected key as pell file"));
  export_key->SetToolTip(_("Export selected key as pell file"));
  grid->Add(export_key, 1, cell, cell_border);
  import = button(d, ids.button3, _("Import Public Elliptic Key from File"), "ID_BUTTON3",
                  small_points, import_size);
  grid->Add(import, 1, cell, cell_border);

  move_down = button(d, ids.button5, _("Move sel onedown"), "ID_BUTTON5", small_points, down_size);
  grid->Add(move_down, 1, cell, cell_border);
  move_up = button(d, ids.button4, _("Move sel oneup"), "ID_BUTTON4", small_points, up_size);
  grid->Add(move_up, 1, cell, cell_border);

  move_bottom =
      button(d, ids.button6, _("Sel to Bottom"), "ID_BUTTON6", small_points, bottom_size);
  grid->Add(move_bottom, 1, cell, cell_border);
  move_top = button(d, ids.button7, _("Move sel to Top"), "ID_BUTTON7", small_points, top_size);
  grid->Add(move_top, 1, cell, cell_border);

  // Centred in the list's row: of 324 in height the button takes 30, which leaves 147 above and
  // below it.
  remove = button(d, ids.button1, _("Delete Key"), "ID_BUTTON1", small_points, delete_size);
  grid->Add(remove, 1, cell, cell_border);
  list = key_list(d, ids.list1, list_size, wxLB_SINGLE | wxVSCROLL, list_points, list_colour);
  grid->Add(list, 1, cell, cell_border);
  // The focus away from "Exit": an Enter meant for a box that had already
  // closed itself must not end the editor.
  list->SetFocus();

  fit(d, grid);
}
