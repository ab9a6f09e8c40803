/*
 * Builds the public key dialog as a three-column grid of six rows: the heading, a row of labels
 * above a row of fields, one row for each coordinate, and the buttons. Cells without a control are
 * filled with spacers, because the grid places its items purely by their order. The controls stay
 * in members for the dialog to fill and read.
 */
#include "keys/load_save_pub_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using keys_layout::button;
using keys_layout::sans;

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
// Used for each cell: a border on all sides, with the item centred both ways.
constexpr int cell = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int exit_points = 11;
constexpr int heading_points = 14;
constexpr int label_points = 8;
constexpr int small_points = 7;
const wxSize id_size(113, 23);
const wxSize holder_size(387, 22);
const wxSize x_size(575, 22);
const wxSize y_size(577, 22);
const wxSize save_size(93, 32);
// These keep the third cell of the coordinate rows occupied.
const wxSize x_spacer(20, 11);
const wxSize y_spacer(20, 12);
const wxColour background(204, 249, 204);
const wxColour exit_colour(242, 174, 174);
const wxColour heading_colour(14, 163, 40);

// The dialog owns the label as its parent window and deletes it.
wxStaticText* label(wxDialog* d, long id, const wxString& text, const char* name, int points) {
  auto* t = new wxStaticText(d, id, text, wxDefaultPosition, wxDefaultSize, 0, name);
  t->SetFont(sans(points));
  return t;
}

// Starts empty and has no style flags, so the user can edit it and it holds a single line.
wxTextCtrl* field(wxDialog* d, long id, const wxSize& size, const char* name, int points) {
  auto* t = new wxTextCtrl(d, id, wxEmptyString, wxDefaultPosition, size, 0, wxDefaultValidator,
                           name);
  t->SetFont(sans(points));
  return t;
}
}  // namespace

void load_save_pub_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // Creates the window of a dialog that was only constructed so far; the children below need it as
  // their parent.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "wxID_ANY");
  d->SetBackgroundColour(background);
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);

  exit = button(d, ids.button4, _("Cance/Exit"), "ID_BUTTON4", exit_points);
  exit->SetBackgroundColour(exit_colour);
  grid->Add(exit, 1, cell, cell_border);
  heading = label(d, ids.text1, _("Load/Save extern public elliptic key"), "ID_STATICTEXT1",
                  heading_points);
  heading->SetForegroundColour(heading_colour);
  grid->Add(heading, 1, cell, cell_border);
  // Fills the third cell of the first row. Without it the ID label would move up beside the
  // heading and each later item would shift by one.
  grid->Add(0, 0, 1, cell, cell_border);

  // Three labels in a row, so each field of the next row stands under its own label.
  id_label = label(d, ids.text2, _("ID:"), "ID_STATICTEXT2", label_points);
  grid->Add(id_label, 1, cell, cell_border);
  name_label = label(d, ids.text3, _("Name:"), "ID_STATICTEXT3", label_points);
  grid->Add(name_label, 1, cell, cell_border);
  domain_label = label(d, ids.text4, _("Domain Name:"), "ID_STATICTEXT4", label_points);
  grid->Add(domain_label, 1, cell, cell_border);

  // this-> is needed because the parameter id, the window id, hides the member.
  this->id = field(d, ids.field1, id_size, "ID_TEXTCTRL1", label_points);
  grid->Add(this->id, 1, cell, cell_border);
  holder = field(d, ids.field2, holder_size, "ID_TEXTCTRL2", label_points);
  grid->Add(holder, 1, cell, cell_border);
  // With the default size the control picks its own width, and the column is as wide as its widest
  // item.
  domain = field(d, ids.field3, wxDefaultSize, "ID_TEXTCTRL3", small_points);
  grid->Add(domain, 1, cell, cell_border);

  x_label = label(d, ids.text5, _("Ax:"), "ID_STATICTEXT5", label_points);
  grid->Add(x_label, 1, cell, cell_border);
  x = field(d, ids.field4, x_size, "ID_TEXTCTRL4", small_points);
  grid->Add(x, 1, cell, cell_border);
  // Completes the row, so that the next label starts again in the first column.
  grid->Add(x_spacer.x, x_spacer.y, 1, cell, cell_border);

  y_label = label(d, ids.text6, _("Ay:"), "ID_STATICTEXT6", label_points);
  grid->Add(y_label, 1, cell, cell_border);
  y = field(d, ids.field5, y_size, "ID_TEXTCTRL5", small_points);
  grid->Add(y, 1, cell, cell_border);
  grid->Add(y_spacer.x, y_spacer.y, 1, cell, cell_border);

  // The three buttons form the last row, in the order save, retrieve, import.
  save = button(d, ids.button1, _("Save Locally"), "ID_BUTTON1", label_points, save_size);
  grid->Add(save, 1, cell, cell_border);
  retrieve = button(d, ids.button2, _("Retrieve Locally"), "ID_BUTTON2", label_points);
  grid->Add(retrieve, 1, cell, cell_border);
  import = button(d, ids.button3, _("Import from File"), "ID_BUTTON3", label_points);
  grid->Add(import, 1, cell, cell_border);

  // Attached once the grid is complete: Fit measures the items added so far, and SetSizeHints
  // keeps the user from shrinking the window below that.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
