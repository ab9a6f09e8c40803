/*
 * Builds the controls of the file signing dialog in a three-column flexible grid. The window is
 * created first, then each control is made and added to the grid at once, since the order of the
 * Add() calls alone decides the cell. Small helpers set the font and, for display fields, disable
 * the control. The picture comes from a file and may be absent. Values, events and the hash
 * selection are left to the dialog that calls build().
 */
#include "signing/sign_ellip_layout.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "common/layout_font.h"
#include "signing/hash_choice.h"

namespace {

// Every third item starts a new row. Adding or removing a single item shifts all later ones by a
// cell, so a gap needs a spacer.
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int base_points = 11;
constexpr int title_points = 15;
constexpr int file_points = 9;
constexpr int holder_points = 10;
constexpr int small_points = 8;
constexpr int domain_points = 7;
const wxSize file_size(452, 25);
const wxSize key_id_size(265, 27);
const wxSize holder_size(448, 27);
const wxSize choice_size(183, 29);
const wxSize current_domain_size(147, 23);
const wxSize key_domain_size(149, 23);
const wxColour background(248, 226, 226);
const wxColour exit_colour(249, 175, 175);
const wxColour key_id_colour(215, 11, 11);
const wxColour sign_colour(206, 247, 223);
const wxColour sign_many_colour(154, 215, 247);

using layout::sans;

// The text arrives already translated, because callers wrap it in _(). The style aligns the text
// inside the label; the place within the cell is set separately when it is added to the grid.
wxStaticText* label(wxDialog* d, long id, const wxString& text, const char* name, long style,
                    int points = base_points) {
  auto* t = new wxStaticText(d, id, text, wxDefaultPosition, wxDefaultSize, style, name);
  t->SetFont(sans(points));
  return t;
}

wxButton* button(wxDialog* d, long id, const wxString& text, const char* name,
                 const wxColour* colour = nullptr) {
  auto* b = new wxButton(d, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                         name);
  b->SetFont(sans(base_points));
  // A null pointer keeps the platform's own button colour.
  if (colour != nullptr) b->SetBackgroundColour(*colour);
  return b;
}

// Makes a field that only displays. It is disabled, so the user cannot type into it, while
// ChangeValue() from the program still works.
wxTextCtrl* shown_field(wxDialog* d, long id, const wxSize& size, int points, const char* name) {
  auto* t = new wxTextCtrl(d, id, wxEmptyString, wxDefaultPosition, size, 0, wxDefaultValidator,
                           name);
  t->SetFont(sans(points));
  t->Disable();
  return t;
}

}  // namespace

// Returns the picture, or an empty bitmap if the file is missing or cannot be decoded, which
// includes a format with no registered image handler. A missing picture therefore does not stop
// the dialog from opening.
wxBitmap sign_ellip_layout::load_picture(const wxString& file) {
  // Suppresses wxWidgets log messages until the function returns, so a damaged picture does not
  // bring up an error box.
  wxLogNull quiet;
  wxImage image;
  if (wxFileName::FileExists(file) && image.LoadFile(file) && image.IsOk()) return wxBitmap(image);
  return wxBitmap();
}

// Expects a dialog that is constructed but not created. Create() must come before the controls,
// which need d as an existing parent.
void sign_ellip_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "wxID_ANY");
  d->SetBackgroundColour(background);
  // Sets the dialog's own font; the helpers still give each control its font explicitly.
  d->SetFont(sans(base_points));
  // Zero rows lets the sizer work out the row count from the items: the 20 items added below fill
  // six rows of three and two cells of a seventh.
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);
  const int cell = wxALL | wxALIGN_CENTER_VERTICAL;

  exit = button(d, ids.button4, _("Cancel/Exit"), "ID_BUTTON4", &exit_colour);
  grid->Add(exit, 1, cell, cell_border);
  title = label(d, ids.text1, _("ECCS Sign File"), "ID_STATICTEXT1", 0, title_points);
  grid->Add(title, 1, cell, cell_border);
  deterministic = new wxCheckBox(d, ids.check1, _("Deterministic Signature"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKBOX1");
  deterministic->SetFont(sans(base_points));
  deterministic->SetValue(false);
  grid->Add(deterministic, 1, cell, cell_border);

  file_label = label(d, ids.text2, _("File to Sign:"), "ID_STATICTEXT2", wxALIGN_RIGHT);
  // Here wxALIGN_RIGHT moves the whole label to the right edge of its cell, next to the field in
  // the second column.
  grid->Add(file_label, 1, cell | wxALIGN_RIGHT, cell_border);
  file = new wxTextCtrl(d, ids.field1, wxEmptyString, wxDefaultPosition, file_size, 0,
                        wxDefaultValidator, "ID_TEXTCTRL1");
  file->SetFont(sans(file_points));
  grid->Add(file, 1, cell, cell_border);
  select_file = button(d, ids.button1, _("Select File"), "ID_BUTTON1");
  grid->Add(select_file, 1, cell, cell_border);

  id_label = label(d, ids.text3, _("ECCS-Key ID: "), "ID_STATICTEXT3", wxALIGN_RIGHT);
  grid->Add(id_label, 1, cell | wxALIGN_RIGHT, cell_border);
  key_id = shown_field(d, ids.field2, key_id_size, base_points, "ID_TEXTCTRL2");
  // Set after shown_field() has disabled the control; how strongly the colour shows in a disabled
  // field depends on the platform.
  key_id->SetForegroundColour(key_id_colour);
  grid->Add(key_id, 1, cell, cell_border);
  select_key = button(d, ids.button2, _("Select other Key"), "ID_BUTTON2");
  grid->Add(select_key, 1, cell, cell_border);

  name_label = label(d, ids.text5, _("Full Name:"), "ID_STATICTEXT5", wxALIGN_RIGHT);
  grid->Add(name_label, 1, cell | wxALIGN_RIGHT, cell_border);
  holder = shown_field(d, ids.field5, holder_size, holder_points, "ID_TEXTCTRL5");
  grid->Add(holder, 1, cell, cell_border);
  hash_label = label(d, ids.text6, _("Select Hash"), "ID_STATICTEXT6", wxALIGN_CENTRE_HORIZONTAL);
  // Aligned to the bottom of the cell so that it sits right above the hash list, which is in the
  // same column one row down.
  grid->Add(hash_label, 1, wxALL | wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL, cell_border);

  // The two lines name the two domain fields that follow below in the first column, in the same
  // order. Moving either field means changing this text.
  domain_label = label(d, ids.text4, _("Current System Domain \nKey Domain"), "ID_STATICTEXT4", 0,
                       small_points);
  grid->Add(domain_label, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  // The control is added even when the bitmap is empty. It keeps the middle cell occupied, so the
  // hash list stays in the third column.
  picture = new wxStaticBitmap(d, ids.bitmap1, load_picture(picture_file), wxDefaultPosition,
                               wxDefaultSize, wxSIMPLE_BORDER, "ID_STATICBITMAP1");
  grid->Add(picture, 1, cell, cell_border);
  wxArrayString labels;
  // The list follows the order of kHashChoices, so a selection index is also a row index in that
  // table. Sorting the labels would break this link. The labels are translated here, at run time,
  // from the text stored in the table.
  for (const signing::hash_choice_row& row : signing::kHashChoices) labels.Add(_(row.label));
  hash = new wxChoice(d, ids.choice1, wxDefaultPosition, choice_size, labels, 0,
                      wxDefaultValidator, "ID_CHOICE1");
  hash->SetFont(sans(small_points));
  grid->Add(hash, 1, cell, cell_border);

  current_domain = shown_field(d, ids.field3, current_domain_size, domain_points, "ID_TEXTCTRL3");
  grid->Add(current_domain, 1, cell, cell_border);
  sign = button(d, ids.button3, _("Create Signature"), "ID_BUTTON3", &sign_colour);
  grid->Add(sign, 1, cell, cell_border);
  sign_many = button(d, ids.button5, _("Multiple Signatures"), "ID_BUTTON5", &sign_many_colour);
  grid->Add(sign_many, 1, cell, cell_border);

  key_domain = shown_field(d, ids.field4, key_domain_size, domain_points, "ID_TEXTCTRL4");
  grid->Add(key_domain, 1, cell, cell_border);
  // An empty spacer that takes the middle cell of the last row.
  grid->Add(0, 0, 1, wxALL, cell_border);

  // The dialog now owns the grid and deletes it, so the local pointer is not freed here.
  d->SetSizer(grid);
  // Fitting comes last, when all items are in the grid; the same minimum then becomes the smallest
  // size of the window.
  grid->Fit(d);
  grid->SetSizeHints(d);
}
