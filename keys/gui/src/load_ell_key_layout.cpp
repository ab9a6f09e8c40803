/*
 * Builds the window for choosing a public key as three rows of two cells, and keeps the controls
 * in members for the dialog to use. Unlike the private key chooser, it has a caption and a close
 * box.
 */
#include "keys/load_ell_key_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using namespace keys_layout;

namespace {
constexpr int button_points = 11;
constexpr int title_points = 13;
constexpr int small_points = 8;
const wxSize spacer(20, 10);
const wxSize list_size(343, 323);
const wxColour cancel_colour(251, 198, 198);
const wxColour load_colour(189, 241, 199);
const wxColour title_colour(10, 179, 12);
const wxColour list_colour(7, 112, 15);
const wxColour background(216, 245, 219);
const wxColour text_colour(7, 96, 12);
}  // namespace

void load_ell_key_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // The grid comes first, since the controls below are added to it in reading order.
  auto* grid = two_columns(d, parent, id, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "wxID_ANY",
                           background, 3);
  d->SetForegroundColour(text_colour);

  cancel = button(d, ids.button1, _("Cancel/Exit"), "ID_BUTTON1", button_points);
  cancel->SetBackgroundColour(cancel_colour);
  grid->Add(cancel, 1, wxALL, cell_border);
  title = text(d, ids.text1, _("Load Public Elliptic Key"), "ID_STATICTEXT1", title_points);
  title->SetForegroundColour(title_colour);
  grid->Add(title, 1, wxALL, cell_border);

  // Takes the left cell of the second row, which puts the hint beside it and the load button at
  // the start of the third.
  grid->Add(spacer.x, spacer.y, 1, wxALL, cell_border);
  // Fixed text, to be kept in step with the time the logic allows.
  hint = text(d, ids.text2, _("30 seconds to select."), "ID_STATICTEXT2", small_points);
  grid->Add(hint, 1, wxALL, cell_border);

  load = button(d, ids.button2, _("Load"), "ID_BUTTON2", button_points);
  load->SetBackgroundColour(load_colour);
  grid->Add(load, 1, wxALL, cell_border);
  // wxLB_SINGLE means at most one row is selected, which suits the single index the dialog passes
  // on.
  list = key_list(d, ids.list1, list_size, wxLB_SINGLE, small_points, list_colour);
  grid->Add(list, 1, wxALL, cell_border);

  fit(d, grid);
}
