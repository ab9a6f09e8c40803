/*
 * Builds the controls of the encipher-and-sign dialog and fixes their order on screen. A local
 * grid helper makes each control from an id of the caller's set, and the control is then put into
 * the next cell, three cells to a row over eight rows. The pointers stay in the object's members
 * after the build, while the helper itself is gone. Nothing here reads a control or binds an
 * event.
 */
#include "ecrypt/enciph_n_authent_layout.h"

#include "ecrypt_grid.h"

using namespace grid_align;

// The bound must agree with the class declaration; with fewer than seven strings the remaining
// entries would be null pointers.
const char* const enciph_n_authent_layout::hash_labels[7] = {
    "sha256 (32 byte)",           "sha512 (64 byte)",           "JH  (64 byte)",
    "skein(128 byte)",            "Gruvs_b  (512 byte, 2-pth)", "Gruvs_c  (512 byte, 3-pth)",
    "Gruvs_d  (512 byte, 4-pth)",
};

// A position in this list is what tells one cipher from another in the choice, so reordering the
// strings changes what a given index shows.
const char* const enciph_n_authent_layout::cipher_labels[11] = {
    "Gruvs_l   (1kbyte 2_pth, CBC)",     "Gruvs_lb (1kbyte 2_pth, CBC)",
    "Gruvs_lc (1kbyte 3_pth, CBC)",      "Gruvs_ld (1kbyte 4_pth, CBC)",
    "AES         (16 byte, CBC)",        "Threefish(1 kbyte, CNT)",
    "W_ryo_9h   (Blsiz 4k, 2_paths)",    "F_cnt_1c   (Blsiz 4k, 3_paths)",
    "F_cnt_1d   (Blsiz 4k, 4_paths)",    "flightx ((Blsiz 4k,marginal sec.)",
    "chimera(4k, 4 paranoiacs)",
};

// The parameter ids hides the type of the same name, so inside the body ids.button1 and the like
// are values of the passed set.
void enciph_n_authent_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                    const ids& ids) {
  ecrypt_grid g(d, parent, id);
  d->SetBackgroundColour(wxColour(235, 236, 252));
  // Gives the four text fields the same last two arguments, 7 and a translated "-". It holds g by
  // reference, so it must not outlive this call; its own id hides the window id of build.
  auto field = [&g](long id, const char* name, const wxSize& size) {
    return g.field(id, name, size, 7, _("-"));
  };

  // Row 1
  exit = g.button(ids.button1, "Exit/Cancel", "ID_BUTTON1", 11);
  exit->SetBackgroundColour(wxColour(254, 199, 199));
  g.put(exit, 0);
  heading = g.label(ids.text1, "Encipher and Authenticate", "ID_STATICTEXT1", 14);
  heading->SetForegroundColour(wxColour(20, 99, 187));
  g.put(heading, centre_bottom);
  // Fills the third cell of the row; without it the file label would move up beside the heading
  // and shift every later control by one cell.
  g.spacer(29, 17);
  // Row 2
  file_label = g.put(
      g.label(ids.text2, "File to encipher\nand authenticate:", "ID_STATICTEXT2", 8),
      right_bottom);
  file = g.put(field(ids.field1, "ID_TEXTCTRL1", wxSize(458, 22)), left_bottom);
  select_file = g.put(g.button(ids.button2, "select file", "ID_BUTTON2", 8, wxSize(138, 32)),
                      centre_bottom);
  // Row 3
  output_label =
      g.put(g.label(ids.text5, "output filename:", "ID_STATICTEXT5", 8), right_bottom);
  output = g.put(field(ids.field4, "ID_TEXTCTRL4", wxSize(456, 22)), left_bottom);
  out_dir = g.put(
      g.button(ids.button7, "change output folder", "ID_BUTTON7", 8, wxSize(135, 31)), centred);
  // Row 4
  recip_label =
      g.put(g.label(ids.text3, "Pubkey of recipient:", "ID_STATICTEXT3", 8), right_bottom);
  recipient = field(ids.field2, "ID_TEXTCTRL2", wxSize(453, 22));
  // The recipient's field and its key button share a green tint, the signer's pair below a red
  // one, which keeps public and private key apart.
  recipient->SetBackgroundColour(wxColour(171, 251, 198));
  g.put(recipient, left_bottom);
  recip_key = g.button(ids.button3, "sel. key of recipient", "ID_BUTTON3", 8, wxSize(137, 34));
  recip_key->SetBackgroundColour(wxColour(207, 247, 217));
  g.put(recip_key, centre_bottom);
  // Row 5
  signer_label =
      g.put(g.label(ids.text4, "Privkey of signer:", "ID_STATICTEXT4", 8), right_bottom);
  signer = field(ids.field3, "ID_TEXTCTRL3", wxSize(451, 22));
  signer->SetBackgroundColour(wxColour(250, 191, 191));
  g.put(signer, left_bottom);
  sign_key = g.button(ids.button4, "sel. signing key", "ID_BUTTON4", 8, wxSize(126, 32));
  sign_key->SetBackgroundColour(wxColour(249, 204, 204));
  g.put(sign_key, centre_bottom);
  // Row 6
  deterministic = g.put(
      g.box(ids.checkbox2, "deterministic signature", "ID_CHECKBOX2", wxSize(158, 22)),
      centre_bottom);
  // wxWidgets takes a single ampersand in a button label as a shortcut mark, so it is doubled to
  // show one.
  sign_encipher = g.button(ids.button5, "Do Sign && Enciph", "ID_BUTTON5", 11, wxSize(180, 34));
  sign_encipher->SetBackgroundColour(wxColour(36, 194, 240));
  g.put(sign_encipher, centre_bottom);
  cap = g.put(g.box(ids.nadacheckbox, "RARU-Capped?", "ID_NADACHECKBOX"), centre_bottom);
  // Row 7
  hash_label = g.put(g.label(ids.text10, "signing hash", "ID_STATICTEXT10", 8), left_bottom);
  cipher_label = g.put(
      g.label(ids.text11, "Select Base Cipher Algorithm ", "ID_STATICTEXT11", 8), centre_bottom);
  raru_info = g.button(ids.button6, "What is a RARU Cap?", "ID_BUTTON6", 8);
  raru_info->SetBackgroundColour(wxColour(215, 229, 244));
  g.put(raru_info, wxALIGN_CENTER_HORIZONTAL);
  // Row 8
  hash = g.put(g.choice(ids.choice2, "ID_CHOICE2", wxSize(153, 29), hash_labels, 3), left_bottom);
  cipher = g.put(g.choice(ids.choice1, "ID_CHOICE1", wxSize(201, 29), cipher_labels, 6),
                 centre_bottom);
  // Takes the last cell, under the RARU button, bringing the count to 24.
  g.spacer(30, 15);
  g.finish();
}
