/*
 * Creates the dialog window and its controls and places them in a three-column grid, row by row in
 * the order of the Add calls. Each control becomes a child of the dialog, gets its font and is
 * kept in a member through which the dialog code reads and fills it. The window is sized last,
 * when the cells are complete. wxWidgets deletes the controls with the dialog, so the kept
 * pointers must not be used after that.
 */
#include "app/settings_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "app/settings_file.h"

namespace {
// Cells are counted, not addressed: 17 Add calls make five full rows and a last row of two.
// Leaving one out moves every later control one cell forward.
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int heading_points = 14;
constexpr int button_points = 11;
constexpr int small_points = 8;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
// Without a horizontal flag the control sits at the left of its cell; the cancel button and both
// choices use this.
constexpr int centred_vertically = wxALL | wxALIGN_CENTER_VERTICAL;
const wxSize spacer_size(79, 20);
const wxSize sign_field_size(437, 26);
const wxSize cipher_field_size(434, 26);
const wxSize cipher_choice_size(168, 29);
const wxSize hash_choice_size(164, 29);
const wxColour cancel_colour(250, 207, 207);
const wxColour heading_colour(247, 196, 247);
const wxColour accept_colour(200, 240, 213);

// The family is the fallback: if no face called "Sans" is installed, wxWidgets picks another
// sans-serif font.
wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

// Returns the pointer with its own type, so creating, styling and storing a control fit in one
// statement without a cast.
template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}

// Fills a cell that has no control, so that the next control starts a new row.
void stretch_cell(wxFlexGridSizer* grid) { grid->Add(-1, -1, 1, centred, cell_border); }
}  // namespace

void settings_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                            const settings_ids& ids) {
  // The dialog window must exist before any control is created with it as parent, so Create comes
  // first.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  // Zero rows lets the sizer work out the row count from the number of cells.
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);

  // Only the label is translated; the last string is the window's internal name and is not
  // displayed.
  cancel = styled(new wxButton(d, ids.button3, _("Exit/Cancel"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON3"),
                  button_points);
  cancel->SetBackgroundColour(cancel_colour);
  grid->Add(cancel, 1, centred_vertically, cell_border);
  heading = styled(new wxStaticText(d, ids.text2, _("Set some  permanent defaults here"),
                                    wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT2"),
                   heading_points);
  heading->SetBackgroundColour(heading_colour);
  grid->Add(heading, 1, centred, cell_border);
  stretch_cell(grid);

  // With its border on both sides this spacer keeps the first column at least 79 + 5 + 5 = 89
  // pixels wide.
  grid->Add(spacer_size.x, spacer_size.y, 1, centred, cell_border);
  accept = styled(new wxButton(d, ids.button1, _("Exit/accept"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON1"),
                  button_points);
  accept->SetBackgroundColour(accept_colour);
  grid->Add(accept, 1, centred, cell_border);
  stretch_cell(grid);

  sign_label = styled(new wxStaticText(d, ids.text1, _("Directory for Signing"),
                                       wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1"),
                      small_points);
  grid->Add(sign_label, 1, centred, cell_border);
  sign_dir = styled(new wxTextCtrl(d, ids.field1, wxEmptyString, wxDefaultPosition,
                                   sign_field_size, 0, wxDefaultValidator, "ID_TEXTCTRL1"),
                    small_points);
  grid->Add(sign_dir, 1, centred, cell_border);
  sign_select = styled(new wxButton(d, ids.button2, _("Select Directory"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2"),
                       small_points);
  grid->Add(sign_select, 1, centred, cell_border);

  cipher_label =
      styled(new wxStaticText(d, ids.text3, _("Directory for En/Deciphering"), wxDefaultPosition,
                              wxDefaultSize, 0, "ID_STATICTEXT3"),
             small_points);
  grid->Add(cipher_label, 1, centred, cell_border);
  // The middle column is as wide as its widest cell, at least 437 + 5 + 5 = 447 because of the
  // signing field, and this narrower field is centred in it.
  cipher_dir = styled(new wxTextCtrl(d, ids.field2, wxEmptyString, wxDefaultPosition,
                                     cipher_field_size, 0, wxDefaultValidator, "ID_TEXTCTRL2"),
                      small_points);
  grid->Add(cipher_dir, 1, centred, cell_border);
  cipher_select = styled(new wxButton(d, ids.button4, _("Select Directory"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON4"),
                         small_points);
  grid->Add(cipher_select, 1, centred, cell_border);

  cip_label = styled(new wxStaticText(d, ids.text4, _("Default Cipher"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT4"),
                     small_points);
  grid->Add(cip_label, 1, centred, cell_border);
  // The names are listed in code order, so the selected index is the cipher code itself: index 4
  // is "F_cnt_lc".
  cipher = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, cipher_choice_size,
                               settings_codes::cipher_choices(), 0, wxDefaultValidator,
                               "ID_CHOICE1"),
                  small_points);
  // A new wxChoice has no selection and would report wxNOT_FOUND; this keeps the index valid until
  // the dialog sets the stored one.
  cipher->SetSelection(settings_codes::dialog_cipher_fallback);
  grid->Add(cipher, 1, centred_vertically, cell_border);
  stretch_cell(grid);

  hash_label = styled(new wxStaticText(d, ids.text5, _("Default Hash"), wxDefaultPosition,
                                       wxDefaultSize, 0, "ID_STATICTEXT5"),
                      small_points);
  grid->Add(hash_label, 1, centred, cell_border);
  hash = styled(new wxChoice(d, ids.choice2, wxDefaultPosition, hash_choice_size,
                             settings_codes::hash_choices(), 0, wxDefaultValidator, "ID_CHOICE2"),
                small_points);
  hash->SetSelection(settings_codes::dialog_hash_fallback);
  grid->Add(hash, 1, centred_vertically, cell_border);

  // SetSizer hands the grid to the dialog, which deletes it later. Fit then shrinks the window
  // around the finished cells, and SetSizeHints makes that size the minimum; a control added after
  // this would not be counted.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
