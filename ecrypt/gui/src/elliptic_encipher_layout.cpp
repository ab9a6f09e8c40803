#include "ecrypt/elliptic_encipher_layout.h"

#include "ecrypt_grid.h"

using namespace grid_align;

namespace {
// The choice's display texts; the action maps the index to the base cipher.
const char* const cipher_labels[] = {
    "Gruvs_l    (CBC, Bl:1kb 2pth)", "Gruvs_lb  (CBC, Bl:1kb 2pth)",
    "Gruvs_lc  (CBC, Bl:1kb 3pth)",  "AES  (CBC,Bl:16b, key:32b)",
    "Threefish(CTR, 128 byte)",      "F_cnt_lb (CTR, 2kb, 2pth)",
    "F_cnt_lc (CTR, 2kb, 3 pth)",    "F_cnt_ld (CTR, 2kb, 4 pth)",
    "flightx(CTR,2kb,marg. sec!)",   "chimera(CTR,2kb,4paranoia)",
};
}  // namespace

void elliptic_encipher_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                     const ids& ids) {
  ecrypt_grid g(d, parent, id);
  // Row 1
  exit = g.button(ids.button4, "Exit/Cancel", "ID_BUTTON4", 11);
  exit->SetBackgroundColour(wxColour(232, 163, 163));
  g.put(exit, centred);
  heading = g.put(g.label(ids.text1, "Elliptic Encipher", "ID_STATICTEXT1", 15, wxSize(232, 36)),
                  centred);
  g.spacer();
  // Row 2
  file_label = g.put(g.label(ids.text2, "File to enciph:", "ID_STATICTEXT2", 8), right_middle);
  file = g.put(g.field(ids.field1, "ID_TEXTCTRL1", wxSize(565, 23), 7, wxEmptyString), centred);
  select_file = g.put(g.button(ids.button1, "Select File", "ID_BUTTON1", 8), centred);
  // Row 3
  g.spacer();
  key_heading =
      g.put(g.label(ids.text3, "Public Key of Recipient", "ID_STATICTEXT3", 11), left_bottom);
  from_store =
      g.put(g.button(ids.button2, "Load_Ext_Key\n from store", "ID_BUTTON2", 8), centre_top);
  // Row 4
  id_label = g.put(g.label(ids.text8, "Key ID:", "ID_STATICTEXT8", 8), right_middle);
  key_id = g.field(ids.field2, "ID_TEXTCTRL2", wxSize(235, 23), 8, wxEmptyString);
  key_id->SetBackgroundColour(wxColour(191, 248, 203));
  g.put(key_id, left_middle);
  domain = g.field(ids.field7, "ID_TEXTCTRL7", wxSize(88, 20), 7, wxEmptyString);
  domain->Disable();
  g.put(domain, centred);
  // Row 5
  holder_label = g.put(g.label(ids.text9, "Full Name:", "ID_STATICTEXT9", 8), right_middle);
  holder = g.field(ids.field3, "ID_TEXTCTRL3", wxSize(430, 23), 8, wxEmptyString);
  holder->SetBackgroundColour(wxColour(177, 249, 187));
  g.put(holder, left_top);
  from_file = g.put(g.button(ids.button3, "Load_Ext_Key\nfrom File", "ID_BUTTON3", 8), centred);
  // Row 6
  ax_label = g.put(g.label(ids.text4, "Ax:", "ID_STATICTEXT4", 8), right_bottom);
  ax = g.field(ids.field4, "ID_TEXTCTRL4", wxSize(567, 23), 7, wxEmptyString);
  ax->SetBackgroundColour(wxColour(187, 242, 194));
  g.put(ax, left_bottom);
  cap = g.put(g.box(ids.nadabox, "Apply RARU Cap", "ID_NADABOX"), centred);
  // Row 7
  ay_label = g.put(g.label(ids.text5, "Ay:", "ID_STATICTEXT5", 8), right_middle);
  ay = g.field(ids.field5, "ID_TEXTCTRL5", wxSize(569, 23), 7, wxEmptyString);
  ay->SetBackgroundColour(wxColour(203, 246, 209));
  g.put(ay, left_top);
  raru_info = g.button(ids.button6, "What is a \nRARU Cap?", "ID_BUTTON6", 7);
  raru_info->SetBackgroundColour(wxColour(255, 255, 255));
  g.put(raru_info, centred);
  // Row 8
  name_label = g.put(g.label(ids.text7, "Cipherfile\nName", "ID_STATICTEXT7", 8), right_middle);
  cipher_name = g.field(ids.field6, "ID_TEXTCTRL6", wxSize(572, 23), 7, _("Cipher Filename"));
  cipher_name->SetBackgroundColour(wxColour(255, 207, 248));
  g.put(cipher_name, left_middle);
  cipher_label =
      g.put(g.label(ids.text6, "Select Base Cipher", "ID_STATICTEXT6", 8), centre_bottom);
  // Row 9
  g.spacer();
  encipher = g.button(ids.button5, "Do Encipher", "ID_BUTTON5", 11, wxSize(224, 34));
  encipher->SetBackgroundColour(wxColour(81, 181, 238));
  g.put(encipher, centred);
  cipher = g.put(g.choice(ids.choice1, "ID_CHOICE1", wxSize(180, 29), cipher_labels, 5), left_top);
  g.finish();
}
