/*
 * Lays out the private-key list editor as a two-column grid filled left to right, one row per pair
 * of Add() calls. The dialog itself is created first, since the controls need it as parent, and
 * the grid is fitted last, once its cells are known. Empty cells keep the columns in step, so
 * adding or dropping a single cell shifts everything after it to the other column.
 */
#include "keys/del_imp_priv_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using namespace keys_layout;

namespace {
constexpr int top_left = wxALL | wxALIGN_LEFT | wxALIGN_TOP;
constexpr int bottom_centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int exit_points = 11;
constexpr int heading_points = 13;
constexpr int small_points = 8;
constexpr int import_points = 11;
const wxColour background(250, 207, 207);
const wxColour exit_colour(250, 195, 195);
const wxColour heading_colour(206, 12, 12);
const wxColour list_colour(155, 17, 17);
const wxColour import_colour(252, 209, 209);
const wxSize delete_size(85, 30);
// The list sets the size of its cell: with a border of 5 on both sides its column is at least 347
// + 10 = 357 wide and its row 397 + 10 = 407 high.
const wxSize list_size(347, 397);
const wxSize import_size(273, 27);
}  // namespace

void del_imp_priv_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  auto* grid = two_columns(d, parent, id, wxDEFAULT_DIALOG_STYLE, "id", background);

  exit = button(d, ids.button2, _("Exit"), "ID_BUTTON2", exit_points);
  exit->SetBackgroundColour(exit_colour);
  grid->Add(exit, 1, top_left, cell_border);
  heading = text(d, ids.text2, _("Choose Private\nelliptic key to delete"), "ID_STATICTEXT2",
                 heading_points);
  heading->SetForegroundColour(heading_colour);
  grid->Add(heading, 1, bottom_centred, cell_border);

  // Fills the left cell, so that the note lands under the heading.
  grid->Add(0, 0, 1, centred, cell_border);
  idle_note = text(d, ids.text1, _("Closing after 2 minutes of inactivity for security reasons!"),
                   "ID_STATICTEXT1", small_points);
  grid->Add(idle_note, 1, wxALL | wxALIGN_CENTER_HORIZONTAL, cell_border);

  remove = button(d, ids.button1, _("Delete Key"), "ID_BUTTON1", small_points, delete_size);
  grid->Add(remove, 1, top_left, cell_border);
  list = key_list(d, ids.list1, list_size, wxLB_SINGLE | wxVSCROLL, small_points, list_colour);
  grid->Add(list, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  // No default button, and the focus away from "Exit": an Enter meant for
  // a box that had already closed itself must not end the editor.
  list->SetFocus();

  grid->Add(0, 0, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  import = button(d, ids.button3, _("Import private elliptic key from file"), "ID_BUTTON3",
                  import_points, import_size);
  import->SetBackgroundColour(import_colour);
  grid->Add(import, 1, bottom_centred, cell_border);

  fit(d, grid);
}
