#include "ecrypt/deciph_dialog_layout.h"

#include "ecrypt_grid.h"

using namespace grid_align;

void deciph_dialog_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  ecrypt_grid g(d, parent, id);

  close = g.button(ids.button3, "Close/Exit", "ID_BUTTON3", 11);
  close->SetBackgroundColour(wxColour(245, 171, 171));
  g.put(close, centred);
  title = g.put(g.label(ids.text1, "Decipher VovuvuvIdaveDero", "ID_STATICTEXT1", 14,
                        wxSize(348, 25), wxALIGN_CENTRE),
                centred);
  g.spacer(74, 20);

  file_label = g.put(g.label(ids.text2, "File to\ndecipher", "ID_STATICTEXT2", 8), right_middle);
  file = g.put(g.field(ids.field1, "ID_TEXTCTRL1", wxSize(653, 23), 7, wxEmptyString), centred);
  select_file = g.put(g.button(ids.button1, "Select File", "ID_BUTTON1", 8), centred);

  g.spacer(20, 27);
  key_label =
      g.put(g.label(ids.text3, "Select Private Key", "ID_STATICTEXT3", 11), centre_bottom);
  select_key = g.put(g.button(ids.button2, "Select\nprivKey\nfrom Store", "ID_BUTTON2", 8),
                     centre_bottom);

  id_label = g.put(g.label(ids.text5, "Key ID", "ID_STATICTEXT5", 8), centred);
  name_label = g.put(g.label(ids.text6, "Full Name", "ID_STATICTEXT6", 8), centred);
  domain_label = g.put(g.label(ids.text4, "Domain Name", "ID_STATICTEXT4", 8), centred);

  key_id = g.put(g.field(ids.field2, "ID_TEXTCTRL2", wxSize(131, 26), 8, wxEmptyString), centred);
  holder = g.put(g.field(ids.field3, "ID_TEXTCTRL3", wxSize(445, 26), 8, wxEmptyString), centred);
  domain = g.put(g.field(ids.field4, "ID_TEXTCTRL4", wxSize(136, 23), 7, _("domnam")), centred);

  no_splice = g.put(g.box(ids.check1, "enforce decipher only\nno automatic splicing",
                          "ID_CHECKBOX1", wxDefaultSize, 7),
                    left_bottom);
  decipher = g.button(ids.button4, "Do Decipher", "ID_BUTTON4", 11, wxSize(212, 44));
  decipher->SetBackgroundColour(wxColour(156, 179, 242));
  g.put(decipher, centred);
  g.spacer();

  key_id->Disable();
  holder->Disable();
  domain->Disable();

  g.finish();
}
