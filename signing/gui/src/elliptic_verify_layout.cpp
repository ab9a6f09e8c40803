#include "signing/elliptic_verify_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/layout_font.h"

namespace {

constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int bottom = wxALL | wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
constexpr int vcentred = wxALL | wxALIGN_CENTER_VERTICAL;

const wxColour dialog_back(224, 228, 250);
const wxColour cancel_back(238, 153, 153);
const wxColour prove_back(199, 230, 245);
const wxColour signature_fore(164, 67, 67);
const wxColour result_fore(97, 14, 14);
const wxColour result_start_back(251, 194, 194);

using layout::sans;
using layout::styled;

wxButton* button(wxDialog* d, long id, const char* label, const char* name, int points,
                 const wxSize& size = wxDefaultSize, long style = 0) {
  return styled(new wxButton(d, id, wxGetTranslation(label), wxDefaultPosition, size, style,
                             wxDefaultValidator, name),
                points);
}

wxStaticText* label(wxDialog* d, long id, const char* text, const char* name, int points,
                    long style = 0, const wxSize& size = wxDefaultSize) {
  return styled(new wxStaticText(d, id, wxGetTranslation(text), wxDefaultPosition, size, style,
                                 name),
                points);
}

wxTextCtrl* field(wxDialog* d, long id, const char* name, int points, const wxSize& size,
                  long style = 0, const wxString& value = wxString()) {
  return styled(new wxTextCtrl(d, id, value, wxDefaultPosition, size, style, wxDefaultValidator,
                               name),
                points);
}

}  // namespace

void elliptic_verify_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                   const wxPoint& pos, const wxSize& size, const ids& ids) {
  d->Create(parent, id, wxEmptyString, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
  d->SetBackgroundColour(dialog_back);
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  cancel = button(d, ids.button5, "Cancel/Exit", "ID_BUTTON5", 11, wxSize(130, 32));
  cancel->SetBackgroundColour(cancel_back);
  grid->Add(cancel, 1, vcentred, cell_border);
  title = label(d, ids.text1, "Verify ECCS Signature", "ID_STATICTEXT1", 14);
  grid->Add(title, 1, centred, cell_border);
  file_label = label(d, ids.text2, "File to prove:", "ID_STATICTEXT2", 11, wxALIGN_RIGHT);
  grid->Add(file_label, 1, right, cell_border);

  document = field(d, ids.field1, "ID_TEXTCTRL1", 9, wxSize(434, 23), wxTE_PROCESS_ENTER);
  grid->Add(document, 1, centred, cell_border);
  select = button(d, ids.button1, "Select File to Prove", "ID_BUTTON1", 8);
  grid->Add(select, 1, centred, cell_border);
  sig_label = label(d, ids.text11, "signature file:", "ID_STATICTEXT11", 11, wxALIGN_RIGHT);
  grid->Add(sig_label, 1, right, cell_border);

  signature = field(d, ids.field9, "ID_TEXTCTRL9", 9, wxSize(442, 23));
  signature->SetForegroundColour(signature_fore);
  grid->Add(signature, 1, centred, cell_border);
  key_heading = label(d, ids.text3, "Public Key of Signer", "ID_STATICTEXT3", 11, 0,
                      wxSize(179, 22));
  grid->Add(key_heading, 1, bottom, cell_border);
  hint = label(d, ids.text10,
               "You may paste Ax,Ay and Domain Name from the verification website and  choose "
               "ID \nand Name as you please or else import from keyfile or else select from "
               "local storage",
               "ID_STATICTEXT10", 7);
  grid->Add(hint, 1, centred, cell_border);

  stored_key = button(d, ids.button2, "Get Stored Pubkey", "ID_BUTTON2", 8);
  grid->Add(stored_key, 1, bottom, cell_border);
  id_label = label(d, ids.text4, "Key ID:", "ID_STATICTEXT4", 11);
  grid->Add(id_label, 1, centred, cell_border);
  holder_label = label(d, ids.text5, "Name of Signer ", "ID_STATICTEXT5", 11);
  grid->Add(holder_label, 1, centred, cell_border);

  domain_label = label(d, ids.text6, "Key Domain", "ID_STATICTEXT6", 8);
  grid->Add(domain_label, 1, centred, cell_border);
  key_id = field(d, ids.field2, "ID_TEXTCTRL2", 9, wxSize(152, 23));
  grid->Add(key_id, 1, centred, cell_border);
  holder = field(d, ids.field3, "ID_TEXTCTRL3", 9, wxSize(439, 23));
  grid->Add(holder, 1, centred, cell_border);

  key_domain = field(d, ids.field4, "ID_TEXTCTRL4", 8, wxSize(128, 23));
  grid->Add(key_domain, 1, centred, cell_border);
  ax_label = label(d, ids.text7, "Publc key components Ax:", "ID_STATICTEXT7", 8, wxALIGN_RIGHT);
  grid->Add(ax_label, 1, right, cell_border);
  ax = field(d, ids.field5, "ID_TEXTCTRL5", 8, wxSize(443, 23));
  grid->Add(ax, 1, centred, cell_border);

  system_label = label(d, ids.text9, "System Domain", "ID_STATICTEXT9", 8);
  grid->Add(system_label, 1, centred, cell_border);
  ay_label = label(d, ids.text8, "Ay:", "ID_STATICTEXT8", 8, wxALIGN_RIGHT);
  grid->Add(ay_label, 1, right, cell_border);
  ay = field(d, ids.field6, "ID_TEXTCTRL6", 8, wxSize(443, 23));
  grid->Add(ay, 1, centred, cell_border);

  system_domain = field(d, ids.field7, "ID_TEXTCTRL7", 7, wxSize(117, 23));
  system_domain->Disable();
  grid->Add(system_domain, 1, centred, cell_border);
  import_key = button(d, ids.button4, "Import Pubkey from file", "ID_BUTTON4", 8, wxSize(172, 34));
  grid->Add(import_key, 1, centred, cell_border);
  prove = button(d, ids.button6, "Prove ECCS Signature", "ID_BUTTON6", 11, wxSize(215, 31),
                 wxBU_EXACTFIT);
  prove->SetBackgroundColour(prove_back);
  grid->Add(prove, 1, centred, cell_border);

  new_domain = button(d, ids.button7, "New System Domain", "ID_BUTTON7", 7);
  grid->Add(new_domain, 1, centred, cell_border);
  store_key = button(d, ids.button3, "Add key to local storage", "ID_BUTTON3", 8, wxSize(168, 32));
  grid->Add(store_key, 1, centred, cell_border);
  result = field(d, ids.field8, "ID_TEXTCTRL8", 12, wxSize(425, 36), wxTE_READONLY | wxTE_CENTRE,
                 wxGetTranslation("Verification result"));
  result->SetFont(sans(12, true));
  result->SetForegroundColour(result_fore);
  result->SetBackgroundColour(result_start_back);
  grid->Add(result, 1, centred, cell_border);

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
