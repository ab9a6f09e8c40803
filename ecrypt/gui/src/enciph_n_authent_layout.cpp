#include "ecrypt/enciph_n_authent_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int centre_bottom = wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int right_bottom = wxALIGN_RIGHT | wxALIGN_BOTTOM;
constexpr int left_bottom = wxALIGN_LEFT | wxALIGN_BOTTOM;

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}
}  // namespace

const char* const enciph_n_authent_layout::hash_labels[7] = {
    "sha256 (32 byte)",           "sha512 (64 byte)",           "JH  (64 byte)",
    "skein(128 byte)",            "Gruvs_b  (512 byte, 2-pth)", "Gruvs_c  (512 byte, 3-pth)",
    "Gruvs_d  (512 byte, 4-pth)",
};

const char* const enciph_n_authent_layout::cipher_labels[11] = {
    "Gruvs_l   (1kbyte 2_pth, CBC)",     "Gruvs_lb (1kbyte 2_pth, CBC)",
    "Gruvs_lc (1kbyte 3_pth, CBC)",      "Gruvs_ld (1kbyte 4_pth, CBC)",
    "AES         (16 byte, CBC)",        "Threefish(1 kbyte, CNT)",
    "W_ryo_9h   (Blsiz 4k, 2_paths)",    "F_cnt_1c   (Blsiz 4k, 3_paths)",
    "F_cnt_1d   (Blsiz 4k, 4_paths)",    "flightx ((Blsiz 4k,marginal sec.)",
    "chimera(4k, 4 paranoiacs)",
};

void enciph_n_authent_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                    const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  d->SetBackgroundColour(wxColour(235, 236, 252));
  auto* grid = new wxFlexGridSizer(columns, 0, 0);
  auto cell = [grid](wxWindow* w, int align) { grid->Add(w, 1, wxALL | align, cell_border); };
  auto spacer = [grid](int w, int h) { grid->Add(w, h, 1, wxALL | centred, cell_border); };
  auto button = [d](long id, const char* text, const char* name, int points,
                    const wxSize& size = wxDefaultSize) {
    return styled(new wxButton(d, id, _(text), wxDefaultPosition, size, 0, wxDefaultValidator,
                               name),
                  points);
  };
  auto label = [d](long id, const char* text, const char* name, int points) {
    return styled(new wxStaticText(d, id, _(text), wxDefaultPosition, wxDefaultSize, 0, name),
                  points);
  };
  auto field = [d](long id, const char* name, const wxSize& size) {
    return styled(new wxTextCtrl(d, id, _("-"), wxDefaultPosition, size, 0, wxDefaultValidator,
                                 name),
                  7);
  };
  auto box = [d](long id, const char* text, const char* name, const wxSize& size) {
    auto* b = styled(new wxCheckBox(d, id, _(text), wxDefaultPosition, size, 0,
                                    wxDefaultValidator, name),
                     8);
    b->SetValue(false);
    return b;
  };

  // Row 1
  exit = button(ids.button1, "Exit/Cancel", "ID_BUTTON1", 11);
  exit->SetBackgroundColour(wxColour(254, 199, 199));
  grid->Add(exit, 1, wxALL, cell_border);
  heading = label(ids.text1, "Encipher and Authenticate", "ID_STATICTEXT1", 14);
  heading->SetForegroundColour(wxColour(20, 99, 187));
  cell(heading, centre_bottom);
  spacer(29, 17);
  // Row 2
  file_label = label(ids.text2, "File to encipher\nand authenticate:", "ID_STATICTEXT2", 8);
  cell(file_label, right_bottom);
  file = field(ids.field1, "ID_TEXTCTRL1", wxSize(458, 22));
  cell(file, left_bottom);
  select_file = button(ids.button2, "select file", "ID_BUTTON2", 8, wxSize(138, 32));
  cell(select_file, centre_bottom);
  // Row 3
  output_label = label(ids.text5, "output filename:", "ID_STATICTEXT5", 8);
  cell(output_label, right_bottom);
  output = field(ids.field4, "ID_TEXTCTRL4", wxSize(456, 22));
  cell(output, left_bottom);
  out_dir = button(ids.button7, "change output folder", "ID_BUTTON7", 8, wxSize(135, 31));
  cell(out_dir, centred);
  // Row 4
  recip_label = label(ids.text3, "Pubkey of recipient:", "ID_STATICTEXT3", 8);
  cell(recip_label, right_bottom);
  recipient = field(ids.field2, "ID_TEXTCTRL2", wxSize(453, 22));
  recipient->SetBackgroundColour(wxColour(171, 251, 198));
  cell(recipient, left_bottom);
  recip_key = button(ids.button3, "sel. key of recipient", "ID_BUTTON3", 8, wxSize(137, 34));
  recip_key->SetBackgroundColour(wxColour(207, 247, 217));
  cell(recip_key, centre_bottom);
  // Row 5
  signer_label = label(ids.text4, "Privkey of signer:", "ID_STATICTEXT4", 8);
  cell(signer_label, right_bottom);
  signer = field(ids.field3, "ID_TEXTCTRL3", wxSize(451, 22));
  signer->SetBackgroundColour(wxColour(250, 191, 191));
  cell(signer, left_bottom);
  sign_key = button(ids.button4, "sel. signing key", "ID_BUTTON4", 8, wxSize(126, 32));
  sign_key->SetBackgroundColour(wxColour(249, 204, 204));
  cell(sign_key, centre_bottom);
  // Row 6
  deterministic =
      box(ids.checkbox2, "deterministic signature", "ID_CHECKBOX2", wxSize(158, 22));
  cell(deterministic, centre_bottom);
  sign_encipher = button(ids.button5, "Do Sign && Enciph", "ID_BUTTON5", 11, wxSize(180, 34));
  sign_encipher->SetBackgroundColour(wxColour(36, 194, 240));
  cell(sign_encipher, centre_bottom);
  cap = box(ids.nadacheckbox, "RARU-Capped?", "ID_NADACHECKBOX", wxDefaultSize);
  cell(cap, centre_bottom);
  // Row 7
  hash_label = label(ids.text10, "signing hash", "ID_STATICTEXT10", 8);
  cell(hash_label, left_bottom);
  cipher_label = label(ids.text11, "Select Base Cipher Algorithm ", "ID_STATICTEXT11", 8);
  cell(cipher_label, centre_bottom);
  raru_info = button(ids.button6, "What is a RARU Cap?", "ID_BUTTON6", 8);
  raru_info->SetBackgroundColour(wxColour(215, 229, 244));
  cell(raru_info, wxALIGN_CENTER_HORIZONTAL);
  // Row 8
  hash = styled(new wxChoice(d, ids.choice2, wxDefaultPosition, wxSize(153, 29), 0, nullptr, 0,
                             wxDefaultValidator, "ID_CHOICE2"),
                8);
  for (const char* l : hash_labels) hash->Append(_(l));
  hash->SetSelection(3);
  cell(hash, left_bottom);
  cipher = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, wxSize(201, 29), 0, nullptr, 0,
                               wxDefaultValidator, "ID_CHOICE1"),
                  8);
  for (const char* l : cipher_labels) cipher->Append(_(l));
  cipher->SetSelection(6);
  cell(cipher, centre_bottom);
  spacer(30, 15);

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}
