/*
 * Creates the controls of a password encryption dialog and arranges them in a grid of three
 * columns and nine rows. The dialog window is made first, then each control is created as its
 * child, kept in a member of the layout and added to the sizer. The order of the Add calls alone
 * decides which cell a control lands in. Labels are translated while the controls are being
 * created, so the locale has to be set before build() runs. No events are bound here, and the
 * stored pointers own nothing: the dialog deletes its children and its sizer.
 */
#include "symmetric/advancd_symm_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"
#include "symmetric/cipher_file.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
// The border goes on all four sides, so a cell needs its control plus 2 * cell_border each way:
// the 526 x 136 key field takes 536 x 146.
constexpr int all = wxALL;
constexpr int bottom_left = all | wxALIGN_BOTTOM | wxALIGN_LEFT;
constexpr int bottom_centre = all | wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
constexpr int bottom_right = all | wxALIGN_BOTTOM | wxALIGN_RIGHT;
constexpr int right = all | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int left = all | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
// wxALIGN_TOP and wxALIGN_LEFT are zero in wxWidgets and add no bits, so this has the same value
// as plain wxALL.
constexpr int top_left = all | wxALIGN_TOP | wxALIGN_LEFT;
constexpr int top_centre = all | wxALIGN_TOP | wxALIGN_CENTER_HORIZONTAL;
constexpr int centred = all | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

const wxSize file_size(524, 22);
const wxSize password_size(520, 21);
const wxSize key_size(526, 136);
const wxSize salt_size(523, 22);
const wxSize new_salt_size(98, 23);
const wxSize factor_size(67, 27);
const wxSize cipher_size(187, 29);
const wxSize do_size(209, 33);
const wxSize domain_size(108, 21);
const wxSize spacer_top(30, 15);
const wxSize spacer_factor(20, 13);

const wxColour abort_back(251, 202, 202);
const wxColour password_back(247, 190, 190);
const wxColour key_text(8, 3, 202);
const wxColour key_back(233, 224, 224);
const wxColour grey_text(144, 144, 144);
const wxColour domain_label_text(80, 80, 80);
const wxColour do_back(207, 206, 247);
const wxColour encipher_back(245, 210, 129);
const wxColour decipher_back(226, 253, 247);

// The face is only a request: where it is not installed, the toolkit substitutes another font,
// guided by the sans-serif family.
wxFont font(int points, const char* face = "Sans") {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                face, wxFONTENCODING_DEFAULT);
}

// Hands back the pointer it was given with its concrete type, so that creation, font and member
// assignment fit in one expression. w must not be null.
template <typename W>
W* styled(W* w, int points, const char* face = "Sans") {
  w->SetFont(font(points, face));
  return w;
}

// name is the internal window name, which lookups such as FindWindowByName use; it is not shown to
// the user and so is not translated.
wxStaticText* text(wxDialog* d, long id, const wxString& label, int points, const char* name) {
  return styled(new wxStaticText(d, id, label, wxDefaultPosition, wxDefaultSize, 0, name), points);
}

wxButton* button(wxDialog* d, long id, const wxString& label, int points, const char* name,
                 wxSize size = wxDefaultSize) {
  return styled(new wxButton(d, id, label, wxDefaultPosition, size, 0, wxDefaultValidator, name),
                points);
}
}  // namespace

// d must be constructed but not yet created, because Create() is called here; a dialog is
// therefore built once. ids gives the controls the window ids by which events can be bound to
// them.
void advancd_symm_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // This has to come before any control, since a child needs an existing parent window. Without
  // wxRESIZE_BORDER the user cannot resize the dialog. The last argument is the window name, the
  // literal text "id", and has nothing to do with the id parameter.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
  // Only the column count is fixed; a new row begins after every third Add. Grid sizers ignore the
  // proportion argument, so the 1 passed in the calls below has no effect.
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  abort = button(d, ids.button1, _("Abort/Exit"), 11, "ID_BUTTON1");
  abort->SetBackgroundColour(abort_back);
  grid->Add(abort, 1, bottom_left, cell_border);
  heading = text(d, ids.text1, _("Advanced(Salt+Stretch) symmetric en/deciphering"), 13,
                 "ID_STATICTEXT1");
  grid->Add(heading, 1, bottom_centre, cell_border);
  // Fills the third cell of the first row. Without it the file label would move up here and every
  // later control would shift by one cell.
  grid->Add(spacer_top.x, spacer_top.y, 1, centred, cell_border);

  file_label = text(d, ids.text2, _("File to\noperate on:"), 7, "ID_STATICTEXT2");
  grid->Add(file_label, 1, bottom_right, cell_border);
  file = styled(new wxTextCtrl(d, ids.field1, wxEmptyString, wxDefaultPosition, file_size, 0,
                               wxDefaultValidator, "ID_TEXTCTRL1"),
                7);
  grid->Add(file, 1, bottom_left, cell_border);
  select = button(d, ids.button3, _("Select File"), 11, "ID_BUTTON3");
  grid->Add(select, 1, bottom_left, cell_border);

  pass_label = text(d, ids.text7, _("Password here:"), 8, "ID_STATICTEXT7");
  grid->Add(pass_label, 1, right, cell_border);
  // wxTE_PASSWORD masks the display only; GetValue() still returns the plain text.
  // wxTE_PROCESS_ENTER makes Enter raise wxEVT_TEXT_ENTER instead of going to the dialog's default
  // button.
  password = styled(new wxTextCtrl(d, ids.field4, wxEmptyString, wxDefaultPosition,
                                   password_size, wxTE_PASSWORD | wxTE_PROCESS_ENTER,
                                   wxDefaultValidator, "ID_TEXTCTRL4"),
                    7);
  password->SetBackgroundColour(password_back);
  grid->Add(password, 1, centred, cell_border);
  legacy = styled(new wxCheckBox(d, ids.legacy, _("legacy passwd\n KDF"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_LEGACY_BOX"),
                  7);
  grid->Add(legacy, 1, centred, cell_border);

  key_label = text(d, ids.text8, _("enhanced key\nmade by stretching\nand salting:"), 7,
                   "ID_STATICTEXT8");
  grid->Add(key_label, 1, right, cell_border);
  // A 512-byte key gives up to 1024 hex digits, hence several lines and a scroll bar. Read-only
  // stops typing, while the program can still set the text.
  key = styled(new wxTextCtrl(d, ids.field5, wxEmptyString, wxDefaultPosition, key_size,
                              wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL, wxDefaultValidator,
                              "ID_TEXTCTRL5"),
               7);
  key->SetForegroundColour(key_text);
  key->SetBackgroundColour(key_back);
  grid->Add(key, 1, centred, cell_border);
  preview = button(d, ids.button7, _("preview\nKDF result"), 8, "ID_BUTTON7");
  grid->Add(preview, 1, centred, cell_border);

  salt_label = text(d, ids.text3, _("Salt:"), 8, "ID_STATICTEXT3");
  // Replaces the "Sans" font that text() has just set; the size stays at 8 points.
  salt_label->SetFont(font(8, "Liberation Sans"));
  grid->Add(salt_label, 1, right, cell_border);
  salt = styled(new wxTextCtrl(d, ids.field2, wxEmptyString, wxDefaultPosition, salt_size,
                               wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL2"),
                7);
  salt->SetForegroundColour(grey_text);
  grid->Add(salt, 1, top_left, cell_border);
  new_salt = button(d, ids.button4, _("New/other salt"), 8, "ID_BUTTON4", new_salt_size);
  grid->Add(new_salt, 1, top_left, cell_border);

  factor_label = text(d, ids.text4, _("stretch\nfactor:"), 7, "ID_STATICTEXT4");
  grid->Add(factor_label, 1, bottom_right, cell_border);
  // The starting value is passed twice, as the text "40" and as factor_default, so a new default
  // has to be entered in both places. The range is 0 to 800.
  factor = styled(new wxSpinCtrl(d, ids.spin1, "40", wxDefaultPosition, factor_size,
                                 wxSP_ARROW_KEYS, symm_file::factor_min, symm_file::factor_max,
                                 symm_file::factor_default, "ID_SPINCTRL1"),
                  8);
  grid->Add(factor, 1, left, cell_border);
  // Holds the third cell of the factor row, so that the cipher label starts the next one.
  grid->Add(spacer_factor.x, spacer_factor.y, 1, centred, cell_border);

  cipher_label = text(d, ids.text5, _("cipher\nalgortihm"), 7, "ID_STATICTEXT5");
  grid->Add(cipher_label, 1, bottom_right, cell_border);
  cipher = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, cipher_size, 0, nullptr, 0,
                               wxDefaultValidator, "ID_CHOICE1"),
                  8);
  // Entries are appended in table order and the control does not sort, so a selection index is
  // also the index into symm_rows(). Nothing is selected here; until a caller does so,
  // GetSelection() gives -1, which symm_fields::cipher also uses for none.
  for (int i = 0; i < symm_file::rows; ++i)
    cipher->Append(wxGetTranslation(symm_file::symm_rows()[i].label));
  grid->Add(cipher, 1, bottom_left, cell_border);
  domain_label = text(d, ids.text6, _("stretch elliptic\ndomain name"), 7, "ID_STATICTEXT6");
  domain_label->SetForegroundColour(domain_label_text);
  grid->Add(domain_label, 1, bottom_centre, cell_border);

  camouflage = styled(new wxCheckBox(d, ids.plsc, _("Payload size \ncamouflage"),
                                     wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                     "ID_PLSC"),
                      7);
  // A new check box starts cleared; this matches the default of symm_fields::camouflage.
  // SetValue() raises no event.
  camouflage->SetValue(true);
  grid->Add(camouflage, 1, centred, cell_border);
  do_symmetric = button(d, ids.button2, _("Do symmetric"), 10, "ID_BUTTON2", do_size);
  do_symmetric->SetBackgroundColour(do_back);
  grid->Add(do_symmetric, 1, centred, cell_border);
  domain = styled(new wxTextCtrl(d, ids.field3, wxEmptyString, wxDefaultPosition, domain_size,
                                 wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL3"),
                  6);
  domain->SetForegroundColour(grey_text);
  grid->Add(domain, 1, top_centre, cell_border);

  encipher = button(d, ids.button5, _("Force\nENcipher"), 8, "ID_BUTTON5");
  encipher->SetBackgroundColour(encipher_back);
  grid->Add(encipher, 1, bottom_centre, cell_border);
  override_note = text(
      d, ids.text9,
      _("<- Use these lower buttons to override  EN/DE-cipher action based on filname extension ->"),
      8, "ID_STATICTEXT9");
  grid->Add(override_note, 1, centred, cell_border);
  decipher = button(d, ids.button6, _("Force\nDEcipher"), 8, "ID_BUTTON6");
  decipher->SetBackgroundColour(decipher_back);
  grid->Add(decipher, 1, bottom_left, cell_border);

  // The dialog takes ownership of the sizer here. Fit() and SetSizeHints() measure what the grid
  // holds, so they come after the last Add; SetSizeHints() also makes that size the dialog's
  // minimum.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}
