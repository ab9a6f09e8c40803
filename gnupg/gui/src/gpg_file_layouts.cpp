#include "gnupg/gpg_file_layouts.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int top_left = wxALL | wxALIGN_LEFT | wxALIGN_TOP;
constexpr int bottom = wxALL | wxALIGN_BOTTOM;
constexpr int bottom_centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int bottom_right = wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM;

wxFont swiss(int points, const wxString& face = wxEmptyString) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, face,
                wxFONTENCODING_DEFAULT);
}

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

void spacer(wxFlexGridSizer* g) { g->Add(-1, -1, 1, wxALL, cell_border); }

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
const char* const notice_text =
    "Do not fetch from Keyserver! \nExplicitly imported from Source !YOU! evaluated as "
    "trustworthy.";
}  // namespace

void gnupg_sign_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* g = new wxFlexGridSizer(columns, 0, 0);
  exit = button(d, _("Exit/Cancel"), "ID_BUTTON1", swiss(11));
  exit->SetBackgroundColour(exit_pale);
  g->Add(exit, 1, centred, cell_border);
  heading = label(d, _("Create GnuPG detached signature"), "ID_STATICTEXT1", swiss(13));
  g->Add(heading, 1, centred, cell_border);
  spacer(g);
  g->Add(label(d, _("use key:"), "ID_STATICTEXT2", swiss(8)), 1, bottom, cell_border);
  g->Add(label(d, _("Keyinfo"), "ID_STATICTEXT3", swiss(8)), 1, bottom, cell_border);
  spacer(g);
  key_id = field(d, "ID_TEXTCTRL1", wxSize(132, 22), swiss(8));
  g->Add(key_id, 1, top_left, cell_border);
  key_info = field(d, "ID_TEXTCTRL2", wxSize(574, 48), swiss(8), wxTE_MULTILINE);
  g->Add(key_info, 1, top_left, cell_border);
  pick_key = button(d, _("Select other \nkey"), "ID_BUTTON2", swiss(8));
  g->Add(pick_key, 1, centred, cell_border);
  g->Add(label(d, _("File to sign:"), "ID_STATICTEXT4", swiss(11)), 1, right, cell_border);
  document = field(d, "ID_TEXTCTRL3", wxSize(576, 22), swiss(7));
  g->Add(document, 1, centred, cell_border);
  pick_file = button(d, _("Select File"), "ID_BUTTON3", swiss(8));
  g->Add(pick_file, 1, centred, cell_border);
  g->Add(label(d, _("Signature File:"), "ID_STATICTEXT5", swiss(11)), 1, right, cell_border);
  signature = field(d, "ID_TEXTCTRL4", wxSize(577, 22), swiss(7));
  signature->Disable();
  g->Add(signature, 1, centred, cell_border);
  spacer(g);
  spacer(g);
  sign = button(d, _("Do Sign"), "ID_BUTTON4", swiss(11, "Sans"));
  sign->SetBackgroundColour(go_pale);
  g->Add(sign, 1, centred, cell_border);
  spacer(g);
  finish(d, g);
}

void gpg_enc_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* g = new wxFlexGridSizer(columns, 0, 0);
  const wxFont small = swiss(7, "Sans");
  exit = button(d, _("Exit"), "ID_BUTTON1", swiss(11, "Sans"));
  exit->SetBackgroundColour(exit_pink);
  g->Add(exit, 1, centred, cell_border);
  heading = label(d, _("GnuPG Encipher File"), "ID_STATICTEXT1", swiss(14, "Sans"));
  g->Add(heading, 1, centred, cell_border);
  spacer(g);
  g->Add(label(d, _("Document File:"), "ID_STATICTEXT2", small), 1, right, cell_border);
  document = field(d, "ID_TEXTCTRL1", wxSize(648, 21), small);
  g->Add(document, 1, centred, cell_border);
  pick_file = button(d, _("Select Plainfile"), "ID_BUTTON2", small);
  g->Add(pick_file, 1, wxALL | wxALIGN_CENTER_VERTICAL, cell_border);
  g->Add(label(d, _("Name of Cipher:"), "ID_STATICTEXT3", small), 1, right, cell_border);
  cipher = field(d, "ID_TEXTCTRL2", wxSize(648, 21), small);
  g->Add(cipher, 1, centred, cell_border);
  spacer(g);
  spacer(g);
  notice = label(d, _("Public Key of Recipient.\n") + _(notice_text), "ID_STATICTEXT4",
                 swiss(11, "Sans"), wxDefaultSize, wxALIGN_CENTRE);
  notice->SetForegroundColour(notice_red);
  g->Add(notice, 1, bottom_centred, cell_border);
  spacer(g);
  recipient_id = field(d, "ID_TEXTCTRL3", wxSize(132, 22), small);
  g->Add(recipient_id, 1, top_left, cell_border);
  recipient_line = field(d, "ID_TEXTCTRL4", wxSize(647, 22), small);
  recipient_line->SetForegroundColour(line_red);
  g->Add(recipient_line, 1, top_left, cell_border);
  pick_key = button(d, _("Select\nrecipient key"), "ID_BUTTON3", small);
  g->Add(pick_key, 1, top_left, cell_border);
  spacer(g);
  make = button(d, _("Make GnuPG Cipher"), "ID_BUTTON4", swiss(11, "Sans"));
  make->SetBackgroundColour(go_lilac);
  g->Add(make, 1, centred, cell_border);
  spacer(g);
  finish(d, g);
}

void gpg_dec_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* outer = new wxFlexGridSizer(1, 0, 0);
  auto* g = new wxFlexGridSizer(columns, 0, 0);
  const wxFont small = swiss(7, "Sans");
  exit = button(d, _("Exit/Cancel"), "ID_BUTTON1", swiss(11, "Sans"));
  exit->SetBackgroundColour(exit_pale);
  g->Add(exit, 1, bottom, cell_border);
  heading = label(d, _("Decode GnuPG Cipher"), "ID_STATICTEXT1", swiss(13, "Sans"));
  g->Add(heading, 1, bottom_centred, cell_border);
  spacer(g);
  g->Add(label(d, _("Cipher File:"), "ID_STATICTEXT2", small), 1, bottom_right, cell_border);
  cipher = field(d, "ID_TEXTCTRL1", wxSize(576, 22), small);
  g->Add(cipher, 1, bottom, cell_border);
  pick_file = button(d, _("Select Cipher"), "ID_BUTTON2", small);
  g->Add(pick_file, 1, bottom, cell_border);
  g->Add(label(d, _("Plaintext Filename"), "ID_STATICTEXT3", small), 1, bottom_right,
         cell_border);
  plain = field(d, "ID_TEXTCTRL2", wxSize(577, 22), small);
  plain->Disable();
  g->Add(plain, 1, bottom, cell_border);
  spacer(g);
  spacer(g);
  decipher = button(d, _("Do Decipher"), "ID_BUTTON3", swiss(11, "Sans"));
  decipher->SetBackgroundColour(go_pale);
  g->Add(decipher, 1, bottom_centred, cell_border);
  spacer(g);
  outer->Add(g, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  finish(d, outer);
}

void gpg_verify_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* g = new wxFlexGridSizer(columns, 0, 0);
  const wxFont tiny = swiss(7, "Sans");
  const wxFont small = swiss(8, "Sans");
  exit = button(d, _("Exit"), "ID_BUTTON1", swiss(11, "Sans"));
  exit->SetBackgroundColour(exit_pink);
  g->Add(exit, 1, centred, cell_border);
  heading = label(d, _("GnuPG verify detached signature"), "ID_STATICTEXT1", swiss(14, "Sans"));
  g->Add(heading, 1, centred, cell_border);
  spacer(g);
  g->Add(label(d, _("Document File:"), "ID_STATICTEXT3", small), 1, centred, cell_border);
  document = field(d, "ID_TEXTCTRL2", wxSize(618, 21), tiny);
  g->Add(document, 1, centred, cell_border);
  pick_doc = button(d, _("Select Signed\nDocument"), "ID_BUTTON5", small);
  g->Add(pick_doc, 1, wxALL | wxALIGN_CENTER_VERTICAL, cell_border);
  g->Add(label(d, _("Signature File:"), "ID_STATICTEXT2", small), 1, centred, cell_border);
  signature = field(d, "ID_TEXTCTRL1", wxSize(616, 21), tiny);
  g->Add(signature, 1, centred, cell_border);
  pick_sig = button(d, _("Select\nSignature File"), "ID_BUTTON2", small);
  g->Add(pick_sig, 1, centred, cell_border);
  g->Add(20, 78, 1, bottom, cell_border);
  notice = label(d, _("Public Key of presumed Signer.\n") + _(notice_text), "ID_STATICTEXT4",
                 swiss(11, "Sans"), wxSize(548, 64), wxALIGN_CENTRE | wxBORDER_THEME);
  notice->SetForegroundColour(notice_red);
  g->Add(notice, 1, bottom_centred, cell_border);
  g->Add(20, 79, 1, bottom, cell_border);
  key_id = field(d, "ID_TEXTCTRL4", wxSize(132, 26), small);
  key_id->SetForegroundColour(*wxBLACK);
  key_id->SetBackgroundColour(wxColour(221, 244, 220));
  g->Add(key_id, 1, top_left, cell_border);
  key_line = field(d, "ID_TEXTCTRL5", wxSize(647, 26), small);
  key_line->SetBackgroundColour(wxColour(209, 248, 210));
  g->Add(key_line, 1, top_left, cell_border);
  pick_key = button(d, _("Select\nsigner key"), "ID_BUTTON6", small);
  g->Add(pick_key, 1, top_left, cell_border);
  verify = button(d, _("Do Verify Signature"), "ID_BUTTON3", swiss(10, "Sans"));
  verify->SetBackgroundColour(go_lilac);
  g->Add(verify, 1, centred, cell_border);
  verdict = field(d, "ID_TEXTCTRL3", wxSize(650, 167), swiss(11, "Sans"), wxTE_MULTILINE);
  verdict->SetValue(_("Undetermined"));
  verdict->SetBackgroundColour(wxColour(208, 208, 208));
  g->Add(verdict, 1, centred, cell_border);
  spacer(g);
  finish(d, g);
}
