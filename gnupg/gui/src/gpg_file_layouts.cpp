/*
 * Builds the control trees of four GnuPG file dialogs (sign, encipher, decipher, verify) and
 * leaves pointers to the controls in layout members. A build starts with open_grid, which creates
 * the dialog window and fills the first row of a three-column grid, then adds cells left to right
 * and top to bottom. Position therefore comes purely from the order of the calls, and a cell left
 * out shifts all that follow, so gaps are filled with spacers. finish comes last and sizes the
 * dialog from the completed grid. The controls get automatic window ids, so they are reached
 * through the stored pointers or their window names.
 */
#include "gnupg/gpg_file_layouts.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
// None of these flag sets holds wxEXPAND, so a control keeps its own size and is only positioned
// within its cell.
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int top_left = wxALL | wxALIGN_LEFT | wxALIGN_TOP;
constexpr int bottom = wxALL | wxALIGN_BOTTOM;
constexpr int bottom_centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int bottom_right = wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM;

// An empty face leaves the choice of typeface to wxWidgets, within the swiss family; passing
// "Sans" asks for that face by name.
wxFont swiss(int points, const wxString& face = wxEmptyString) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, face,
                wxFONTENCODING_DEFAULT);
}

// name is just the window name, although it looks like an id; the real id is generated through
// wxID_ANY. The dialog is the parent and so destroys the button, which is why nothing here deletes
// it.
wxButton* button(wxDialog* d, const wxString& label, const char* name, const wxFont& font) {
  auto* b = new wxButton(d, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, name);
  b->SetFont(font);
  return b;
}

wxStaticText* label(wxDialog* d, const wxString& text, const char* name, const wxFont& font,
                    const wxSize& size = wxDefaultSize, long style = 0) {
  auto* t = new wxStaticText(d, wxID_ANY, text, wxDefaultPosition, size, style, name);
  t->SetFont(font);
  return t;
}

wxTextCtrl* field(wxDialog* d, const char* name, const wxSize& size, const wxFont& font,
                  long style = 0) {
  auto* t = new wxTextCtrl(d, wxID_ANY, wxEmptyString, wxDefaultPosition, size, style,
                           wxDefaultValidator, name);
  t->SetFont(font);
  return t;
}

// Takes up one cell without creating a window, which keeps the cells after it in their intended
// columns.
void spacer(wxFlexGridSizer* g) { g->Add(-1, -1, 1, wxALL, cell_border); }

// Takes the base wxSizer so that a wrapping sizer can be passed as well as the grid. SetSizer
// hands the sizer to the dialog, Fit then replaces the size given at creation with what the
// contents need, and SetSizeHints makes that the smallest size allowed. All controls must be in
// the sizer by then, or they are not counted.
void finish(wxDialog* d, wxSizer* grid) {
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}

const wxColour exit_pale(253, 229, 229);
const wxColour go_pale(189, 213, 247);
const wxColour exit_pink(253, 208, 208);
const wxColour go_lilac(197, 198, 252);
const wxColour notice_red(213, 5, 5);
const wxColour line_red(210, 8, 8);
// Kept untranslated here and passed through _() in put_notice, because a static initializer runs
// before the program has a locale loaded.
const char* const notice_text =
    "Do not fetch from Keyserver! \nExplicitly imported from Source !YOU! evaluated as "
    "trustworthy.";

// Hands back the pointer with its own type, so a control can be created, placed and stored in a
// member in one expression. The proportion of 1 has no influence in a grid sizer; flags and border
// decide the placement.
template <class window_t>
window_t* put(wxFlexGridSizer* g, window_t* w, int flags) {
  g->Add(w, 1, flags, cell_border);
  return w;
}

// The first row all four share: the exit button, the heading, a free cell.
struct top_row {
  wxString exit;
  wxFont exit_font;
  wxColour exit_colour;
  wxString heading;
  wxFont heading_font;
  // Both flag members default to centred, so a build may leave them out of the braces; the
  // decipher dialog passes its own pair.
  int flags_exit = centred;
  int flags_heading = centred;
};

// Create must come before any control, since a control needs an existing parent window; build is
// therefore meant for a dialog that has not been created yet, and for one call. Exit button,
// heading and spacer make exactly three cells, so the caller's next cell starts the second row.
wxFlexGridSizer* open_grid(gpg_file_layout& l, wxDialog* d, wxWindow* parent, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, const top_row& t) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* g = new wxFlexGridSizer(columns, 0, 0);
  l.exit = button(d, t.exit, "ID_BUTTON1", t.exit_font);
  l.exit->SetBackgroundColour(t.exit_colour);
  put(g, l.exit, t.flags_exit);
  l.heading = put(g, label(d, t.heading, "ID_STATICTEXT1", t.heading_font), t.flags_heading);
  spacer(g);
  return g;
}

// A caption in the first column and its text field in the second.
struct field_row {
  wxString caption;
  const char* caption_name;
  wxFont caption_font;
  int caption_flags;
  const char* field_name;
  wxSize size;
  wxFont field_font;
  int field_flags;
};

// Fills two of the three cells in a row. The caller has to add the third, a button or a spacer,
// before starting another row.
wxTextCtrl* put_field(wxDialog* d, wxFlexGridSizer* g, const field_row& r) {
  put(g, label(d, r.caption, r.caption_name, r.caption_font), r.caption_flags);
  return put(g, field(d, r.field_name, r.size, r.field_font), r.field_flags);
}

// The red warning above the key row, about whose public key it asks for.
wxStaticText* put_notice(wxDialog* d, wxFlexGridSizer* g, const wxString& whose,
                         const wxSize& size, long style) {
  wxStaticText* t = label(d, whose + _(notice_text), "ID_STATICTEXT4", swiss(11, "Sans"), size,
                          style);
  t->SetForegroundColour(notice_red);
  return put(g, t, bottom_centred);
}

// The row under the warning: the key's id, its line and the button that
// picks another, all at the top left of their cells.
struct key_row {
  wxTextCtrl* id;
  wxTextCtrl* line;
  wxButton* pick;
};

// Fills a complete row, so it must be called when the previous row is full. The two fields are
// added in statements of their own to fix their order ahead of the button.
key_row put_key_row(wxDialog* d, wxFlexGridSizer* g, const char* id_name, const char* line_name,
                    int height, const wxFont& font, const wxString& pick, const char* pick_name) {
  wxTextCtrl* id = put(g, field(d, id_name, wxSize(132, height), font), top_left);
  wxTextCtrl* line = put(g, field(d, line_name, wxSize(647, height), font), top_left);
  return {id, line, put(g, button(d, pick, pick_name, font), top_left)};
}

// The last row: the action button alone in the middle column.
wxButton* put_go(wxDialog* d, wxFlexGridSizer* g, const wxString& text, const char* name,
                 const wxFont& font, const wxColour& colour, int flags) {
  spacer(g);
  wxButton* b = button(d, text, name, font);
  b->SetBackgroundColour(colour);
  put(g, b, flags);
  spacer(g);
  return b;
}
}  // namespace

void gnupg_sign_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size) {
  // The grid comes to six rows: heading, captions, key, document, signature and action, which is
  // 18 cells. The two captions at the bottom of their cells sit directly above the key fields.
  auto* g = open_grid(*this, d, parent, id, pos, size,
                      {_("Exit/Cancel"), swiss(11), exit_pale,
                       _("Create GnuPG detached signature"), swiss(13)});
  put(g, label(d, _("use key:"), "ID_STATICTEXT2", swiss(8)), bottom);
  put(g, label(d, _("Keyinfo"), "ID_STATICTEXT3", swiss(8)), bottom);
  spacer(g);
  key_id = put(g, field(d, "ID_TEXTCTRL1", wxSize(132, 22), swiss(8)), top_left);
  key_info =
      put(g, field(d, "ID_TEXTCTRL2", wxSize(574, 48), swiss(8), wxTE_MULTILINE), top_left);
  pick_key = put(g, button(d, _("Select other \nkey"), "ID_BUTTON2", swiss(8)), centred);
  document = put_field(d, g,
                       {_("File to sign:"), "ID_STATICTEXT4", swiss(11), right, "ID_TEXTCTRL3",
                        wxSize(576, 22), swiss(7), centred});
  pick_file = put(g, button(d, _("Select File"), "ID_BUTTON3", swiss(8)), centred);
  signature = put_field(d, g,
                        {_("Signature File:"), "ID_STATICTEXT5", swiss(11), right,
                         "ID_TEXTCTRL4", wxSize(577, 22), swiss(7), centred});
  // Disabled means the user cannot type a name here; code can still set the value through the
  // pointer.
  signature->Disable();
  spacer(g);
  sign = put_go(d, g, _("Do Sign"), "ID_BUTTON4", swiss(11, "Sans"), go_pale, centred);
  finish(d, g);
}

void gpg_enc_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
  auto* g = open_grid(*this, d, parent, id, pos, size,
                      {_("Exit"), swiss(11, "Sans"), exit_pink, _("GnuPG Encipher File"),
                       swiss(14, "Sans")});
  const wxFont small = swiss(7, "Sans");
  document = put_field(d, g,
                       {_("Document File:"), "ID_STATICTEXT2", small, right, "ID_TEXTCTRL1",
                        wxSize(648, 21), small, centred});
  pick_file = put(g, button(d, _("Select Plainfile"), "ID_BUTTON2", small),
                  wxALL | wxALIGN_CENTER_VERTICAL);
  cipher = put_field(d, g,
                     {_("Name of Cipher:"), "ID_STATICTEXT3", small, right, "ID_TEXTCTRL2",
                      wxSize(648, 21), small, centred});
  // These two spacers belong to different rows: the first closes the cipher row as its third cell,
  // the second opens the notice row and pushes the notice to the middle column.
  spacer(g);
  spacer(g);
  notice = put_notice(d, g, _("Public Key of Recipient.\n"), wxDefaultSize, wxALIGN_CENTRE);
  spacer(g);
  const key_row key = put_key_row(d, g, "ID_TEXTCTRL3", "ID_TEXTCTRL4", 22, small,
                                  _("Select\nrecipient key"), "ID_BUTTON3");
  // put_key_row returns its controls in a neutral struct, because the layouts name them
  // differently: recipient_id and recipient_line here, key_id and key_line in the verify dialog.
  recipient_id = key.id;
  recipient_line = key.line;
  recipient_line->SetForegroundColour(line_red);
  pick_key = key.pick;
  make = put_go(d, g, _("Make GnuPG Cipher"), "ID_BUTTON4", swiss(11, "Sans"), go_lilac, centred);
  finish(d, g);
}

void gpg_dec_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
  // A one-column sizer wrapped around the grid. Its border of 5 adds to the cell border of 5, so
  // controls at the edge keep 10 pixels from the dialog's border.
  auto* outer = new wxFlexGridSizer(1, 0, 0);
  auto* g = open_grid(*this, d, parent, id, pos, size,
                      {_("Exit/Cancel"), swiss(11, "Sans"), exit_pale, _("Decode GnuPG Cipher"),
                       swiss(13, "Sans"), bottom, bottom_centred});
  const wxFont small = swiss(7, "Sans");
  cipher = put_field(d, g,
                     {_("Cipher File:"), "ID_STATICTEXT2", small, bottom_right, "ID_TEXTCTRL1",
                      wxSize(576, 22), small, bottom});
  pick_file = put(g, button(d, _("Select Cipher"), "ID_BUTTON2", small), bottom);
  plain = put_field(d, g,
                    {_("Plaintext Filename"), "ID_STATICTEXT3", small, bottom_right,
                     "ID_TEXTCTRL2", wxSize(577, 22), small, bottom});
  plain->Disable();
  spacer(g);
  decipher = put_go(d, g, _("Do Decipher"), "ID_BUTTON3", swiss(11, "Sans"), go_pale,
                    bottom_centred);
  // From here outer owns g, so outer is what finish must receive; giving g to the dialog as well
  // would leave it with two owners.
  outer->Add(g, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  finish(d, outer);
}

void gpg_verify_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size) {
  auto* g = open_grid(*this, d, parent, id, pos, size,
                      {_("Exit"), swiss(11, "Sans"), exit_pink,
                       _("GnuPG verify detached signature"), swiss(14, "Sans")});
  const wxFont tiny = swiss(7, "Sans");
  const wxFont small = swiss(8, "Sans");
  // The window names do not follow the order on screen: the document field is ID_TEXTCTRL2 and the
  // signature field below it ID_TEXTCTRL1. Code that looks controls up by name depends on them as
  // they are.
  document = put_field(d, g,
                       {_("Document File:"), "ID_STATICTEXT3", small, centred, "ID_TEXTCTRL2",
                        wxSize(618, 21), tiny, centred});
  pick_doc = put(g, button(d, _("Select Signed\nDocument"), "ID_BUTTON5", small),
                 wxALL | wxALIGN_CENTER_VERTICAL);
  signature = put_field(d, g,
                        {_("Signature File:"), "ID_STATICTEXT2", small, centred, "ID_TEXTCTRL1",
                         wxSize(616, 21), tiny, centred});
  pick_sig = put(g, button(d, _("Select\nSignature File"), "ID_BUTTON2", small), centred);
  // A spacer with a fixed size, which also sets the row height. With borders the two spacers need
  // 88 and 89 pixels and the notice 64 + 10 = 74, so the row is at least 89 high and the notice
  // rests at its bottom.
  g->Add(20, 78, 1, bottom, cell_border);
  notice = put_notice(d, g, _("Public Key of presumed Signer.\n"), wxSize(548, 64),
                      wxALIGN_CENTRE | wxBORDER_THEME);
  g->Add(20, 79, 1, bottom, cell_border);
  const key_row key = put_key_row(d, g, "ID_TEXTCTRL4", "ID_TEXTCTRL5", 26, small,
                                  _("Select\nsigner key"), "ID_BUTTON6");
  key_id = key.id;
  // Text and background are set together, so the light text colour of a dark theme cannot end up
  // on the pale green.
  key_id->SetForegroundColour(*wxBLACK);
  key_id->SetBackgroundColour(wxColour(221, 244, 220));
  key_line = key.line;
  key_line->SetBackgroundColour(wxColour(209, 248, 210));
  pick_key = key.pick;
  // The last row holds the action button, the result field and a spacer, in that order, so the
  // result lines up with the file fields above it.
  verify = button(d, _("Do Verify Signature"), "ID_BUTTON3", swiss(10, "Sans"));
  verify->SetBackgroundColour(go_lilac);
  put(g, verify, centred);
  verdict = field(d, "ID_TEXTCTRL3", wxSize(650, 167), swiss(11, "Sans"), wxTE_MULTILINE);
  // Gives the result a defined text on neutral grey before a verification has written anything to
  // it.
  verdict->SetValue(_("Undetermined"));
  verdict->SetBackgroundColour(wxColour(208, 208, 208));
  put(g, verdict, centred);
  spacer(g);
  finish(d, g);
}
