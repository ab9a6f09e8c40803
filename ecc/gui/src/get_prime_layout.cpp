/*
 * Builds the window that get_prime works with: two multi-line number fields with their labels, a
 * byte count, a check box and the buttons, set row by row in a two-column grid. The constructor of
 * get_prime calls build before anything else, then binds its handlers to the ids it passed in and
 * reaches the fields through the pointers stored here. The dialog owns the controls and the grid,
 * so those pointers are only borrowed.
 */
#include "ecc/get_prime_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
constexpr int columns = 2;
constexpr int cell_border = 5;
constexpr int exit_points = 11;
constexpr int heading_points = 14;
constexpr int hex_points = 6;
constexpr int small_points = 7;
constexpr int bottom = wxALL | wxALIGN_BOTTOM;
constexpr int bottom_centred = wxALL | wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
constexpr int right = wxALL | wxALIGN_RIGHT;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int centred_vertically = wxALL | wxALIGN_CENTER_VERTICAL;
// Fixed sizes do not follow the font or a longer translation, so a changed caption has to fit the
// size given here.
const wxSize exit_size(95, 32);
// With cell_border on both sides this field takes 829 pixels and the decimal one 828, so the hex
// field sets the least width of the second column.
const wxSize hex_size(819, 104);
const wxSize dec_size(818, 100);
const wxSize hex_to_dec_size(86, 27);
const wxSize dec_to_hex_size(85, 26);
const wxSize random_size(86, 53);
const wxSize next_hex_size(86, 36);
const wxSize check_size(104, 22);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

// Returns the pointer it was given with its concrete type, so a control can be created, given its
// font and stored in its field in one expression.
template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}
}  // namespace

void get_prime_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // The parameter id identifies the dialog; the text "id" at the end is only the window's name.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  // The form with three numbers takes the columns first. Rows follow from the content: 13 controls
  // fill six rows and one cell of a seventh.
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  // The _() texts are looked up while build runs, so the locale must be set before; a later switch
  // leaves this dialog as it is.
  exit = styled(new wxButton(d, ids.button2, _("Exit"), wxDefaultPosition, exit_size, 0,
                             wxDefaultValidator, "ID_BUTTON2"),
                exit_points);
  grid->Add(exit, 1, bottom, cell_border);
  heading = styled(new wxStaticText(d, ids.text1, _("Produce a large Prime"), wxDefaultPosition,
                                    wxDefaultSize, 0, "ID_STATICTEXT1"),
                   heading_points);
  grid->Add(heading, 1, bottom_centred, cell_border);

  hex_label = styled(new wxStaticText(d, ids.text2, _("in Hex:"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT2"),
                     small_points);
  grid->Add(hex_label, 1, right, cell_border);
  // Must be multi-line, because get_prime puts line breaks into the number while the field lacks
  // the focus. The "-" stands there until a number is entered or computed.
  hex = styled(new wxTextCtrl(d, ids.field1, "-", wxDefaultPosition, hex_size, wxTE_MULTILINE,
                              wxDefaultValidator, "ID_TEXTCTRL1"),
               hex_points);
  grid->Add(hex, 1, bottom, cell_border);

  dec_label = styled(new wxStaticText(d, ids.text3, _("Decimal:"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT3"),
                     small_points);
  grid->Add(dec_label, 1, right, cell_border);
  dec = styled(new wxTextCtrl(d, ids.field2, "-", wxDefaultPosition, dec_size, wxTE_MULTILINE,
                              wxDefaultValidator, "ID_TEXTCTRL2"),
               small_points);
  grid->Add(dec, 1, bottom, cell_border);

  hex_to_dec = styled(new wxButton(d, ids.button5, _("Hex to Dec"), wxDefaultPosition,
                                   hex_to_dec_size, 0, wxDefaultValidator, "ID_BUTTON5"),
                      small_points);
  grid->Add(hex_to_dec, 1, centred, cell_border);
  dec_to_hex = styled(new wxButton(d, ids.button6, _("Dec to Hex"), wxDefaultPosition,
                                   dec_to_hex_size, 0, wxDefaultValidator, "ID_BUTTON6"),
                      small_points);
  grid->Add(dec_to_hex, 1, centred_vertically, cell_border);

  // Shares its row with byte_count; bottom alignment sets a lower field level with the lower edge
  // of this 53 pixel high button.
  random_start = styled(new wxButton(d, ids.button1, _("Random\nstarter\n->byteno"),
                                     wxDefaultPosition, random_size, 0, wxDefaultValidator,
                                     "ID_BUTTON1"),
                        small_points);
  grid->Add(random_start, 1, bottom, cell_border);
  // A single line that starts with "10"; get_prime::fields passes it on as text, without parsing
  // it.
  byte_count = styled(new wxTextCtrl(d, ids.field3, "10", wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "ID_TEXTCTRL3"),
                      small_points);
  grid->Add(byte_count, 1, bottom, cell_border);

  next_hex = styled(new wxButton(d, ids.button3, _("Next from\nHex"), wxDefaultPosition,
                                 next_hex_size, 0, wxDefaultValidator, "ID_BUTTON3"),
                    small_points);
  grid->Add(next_hex, 1, bottom, cell_border);
  next_dec = styled(new wxButton(d, ids.button4, _("Next from\nDecimal"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON4"),
                    small_points);
  grid->Add(next_dec, 1, bottom, cell_border);

  // Starts unchecked. 7 and 11 are 3 mod 4, 13 is not; find_prim_point needs a p of this kind.
  only_3mod4 = styled(new wxCheckBox(d, ids.check1, _("only 3 mod 4"), wxDefaultPosition,
                                     check_size, 0, wxDefaultValidator, "ID_CHECKBOX1"),
                      small_points);
  grid->Add(only_3mod4, 1, bottom, cell_border);

  d->SetSizer(grid);
  // The default dialog style has no resizable border, so the size computed here from the finished
  // grid is the one the user gets.
  grid->Fit(d);
  grid->SetSizeHints(d);
}
