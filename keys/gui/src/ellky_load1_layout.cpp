/*
 * Builds the window for choosing a private key: a grid with an exit button, a title, a notice, a
 * load button and the key list. The pointers stay in members, which the dialog uses to read the
 * selection.
 */
#include "keys/ellky_load1_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using namespace keys_layout;

namespace {
constexpr int big_points = 11;
constexpr int small_points = 8;
// An item of this size holds a cell open where no control stands.
const wxSize spacer(20, 10);
const wxSize list_size(331, 407);
const wxColour exit_colour(243, 181, 181);
const wxColour title_colour(142, 14, 14);
const wxColour title_background(242, 162, 162);
const wxColour load_colour(248, 210, 210);
const wxColour list_colour(161, 3, 3);
const wxColour background(253, 229, 229);
const wxColour text_colour(170, 2, 2);
}  // namespace

void ellky_load1_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // No caption, system menu or close box: the chooser ends through its
  // buttons or its timer.
  auto* grid = two_columns(d, parent, id, 0, "wxID_ANY", background);
  d->SetForegroundColour(text_colour);

  exit = button(d, ids.button1, _("Exit/Cancel"), "ID_BUTTON1", big_points);
  exit->SetBackgroundColour(exit_colour);
  grid->Add(exit, 1, wxALL, cell_border);
  title = text(d, ids.text1, _("Select Private elliptic\nkey to load"), "ID_STATICTEXT1",
               big_points);
  title->SetForegroundColour(title_colour);
  title->SetBackgroundColour(title_background);
  grid->Add(title, 1, wxALL, cell_border);

  // Fills the left cell so that the notice lands in the right column, under the title.
  grid->Add(spacer.x, spacer.y, 1, wxALL, cell_border);
  // Fixed wording; the dialog's timer works from its own constants.
  notice = text(d, ids.text2, _("closing in 30 seconds"), "ID_STATICTEXT2", small_points);
  grid->Add(notice, 1, wxALL, cell_border);

  load = button(d, ids.button2, _("Load Selected\n Private Key"), "ID_BUTTON2", small_points);
  load->SetBackgroundColour(load_colour);
  grid->Add(load, 1, wxALL, cell_border);
  list = key_list(d, ids.list1, list_size, wxLB_SINGLE, small_points, list_colour);
  grid->Add(list, 1, wxALL, cell_border);
  // The seventh cell, an empty one that begins a fourth row below the list.
  grid->Add(0, 0, 1, wxALL, cell_border);

  // Comes last, when the grid already holds its items.
  fit(d, grid);
}
