#include "ecrypt/elliptic_encipher_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right_middle = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int left_middle = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
constexpr int left_top = wxALIGN_LEFT | wxALIGN_TOP;
constexpr int left_bottom = wxALIGN_LEFT | wxALIGN_BOTTOM;
constexpr int right_bottom = wxALIGN_RIGHT | wxALIGN_BOTTOM;
constexpr int centre_top = wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP;
constexpr int centre_bottom = wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}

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
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);
  auto cell = [grid](wxWindow* w, int align) { grid->Add(w, 1, wxALL | align, cell_border); };
  auto spacer = [grid] { grid->Add(-1, -1, 1, wxALL | centred, cell_border); };
  auto button = [d](long id, const char* text, const char* name, int points,
                    const wxSize& size = wxDefaultSize) {
    return styled(new wxButton(d, id, _(text), wxDefaultPosition, size, 0, wxDefaultValidator,
                               name),
                  points);
  };
  auto label = [d](long id, const char* text, const char* name, int points,
                   const wxSize& size = wxDefaultSize) {
    return styled(new wxStaticText(d, id, _(text), wxDefaultPosition, size, 0, name), points);
  };
  auto field = [d](long id, const char* name, const wxSize& size, int points,
                   const wxString& text = wxEmptyString) {
    return styled(new wxTextCtrl(d, id, text, wxDefaultPosition, size, 0, wxDefaultValidator,
                                 name),
                  points);
  };

  // Row 1
  exit = button(ids.button4, "Exit/Cancel", "ID_BUTTON4", 11);
  exit->SetBackgroundColour(wxColour(232, 163, 163));
  cell(exit, centred);
  heading = label(ids.text1, "Elliptic Encipher", "ID_STATICTEXT1", 15, wxSize(232, 36));
  cell(heading, centred);
  spacer();
  // Row 2
  file_label = label(ids.text2, "File to enciph:", "ID_STATICTEXT2", 8);
  cell(file_label, right_middle);
  file = field(ids.field1, "ID_TEXTCTRL1", wxSize(565, 23), 7);
  cell(file, centred);
  select_file = button(ids.button1, "Select File", "ID_BUTTON1", 8);
  cell(select_file, centred);
  // Row 3
  spacer();
  key_heading = label(ids.text3, "Public Key of Recipient", "ID_STATICTEXT3", 11);
  cell(key_heading, left_bottom);
  from_store = button(ids.button2, "Load_Ext_Key\n from store", "ID_BUTTON2", 8);
  cell(from_store, centre_top);
  // Row 4
  id_label = label(ids.text8, "Key ID:", "ID_STATICTEXT8", 8);
  cell(id_label, right_middle);
  key_id = field(ids.field2, "ID_TEXTCTRL2", wxSize(235, 23), 8);
  key_id->SetBackgroundColour(wxColour(191, 248, 203));
  cell(key_id, left_middle);
  domain = field(ids.field7, "ID_TEXTCTRL7", wxSize(88, 20), 7);
  domain->Disable();
  cell(domain, centred);
  // Row 5
  holder_label = label(ids.text9, "Full Name:", "ID_STATICTEXT9", 8);
  cell(holder_label, right_middle);
  holder = field(ids.field3, "ID_TEXTCTRL3", wxSize(430, 23), 8);
  holder->SetBackgroundColour(wxColour(177, 249, 187));
  cell(holder, left_top);
  from_file = button(ids.button3, "Load_Ext_Key\nfrom File", "ID_BUTTON3", 8);
  cell(from_file, centred);
  // Row 6
  ax_label = label(ids.text4, "Ax:", "ID_STATICTEXT4", 8);
  cell(ax_label, right_bottom);
  ax = field(ids.field4, "ID_TEXTCTRL4", wxSize(567, 23), 7);
  ax->SetBackgroundColour(wxColour(187, 242, 194));
  cell(ax, left_bottom);
  cap = styled(new wxCheckBox(d, ids.nadabox, _("Apply RARU Cap"), wxDefaultPosition,
                              wxDefaultSize, 0, wxDefaultValidator, "ID_NADABOX"),
               8);
  cap->SetValue(false);
  cell(cap, centred);
  // Row 7
  ay_label = label(ids.text5, "Ay:", "ID_STATICTEXT5", 8);
  cell(ay_label, right_middle);
  ay = field(ids.field5, "ID_TEXTCTRL5", wxSize(569, 23), 7);
  ay->SetBackgroundColour(wxColour(203, 246, 209));
  cell(ay, left_top);
  raru_info = button(ids.button6, "What is a \nRARU Cap?", "ID_BUTTON6", 7);
  raru_info->SetBackgroundColour(wxColour(255, 255, 255));
  cell(raru_info, centred);
  // Row 8
  name_label = label(ids.text7, "Cipherfile\nName", "ID_STATICTEXT7", 8);
  cell(name_label, right_middle);
  cipher_name = field(ids.field6, "ID_TEXTCTRL6", wxSize(572, 23), 7, _("Cipher Filename"));
  cipher_name->SetBackgroundColour(wxColour(255, 207, 248));
  cell(cipher_name, left_middle);
  cipher_label = label(ids.text6, "Select Base Cipher", "ID_STATICTEXT6", 8);
  cell(cipher_label, centre_bottom);
  // Row 9
  spacer();
  encipher = button(ids.button5, "Do Encipher", "ID_BUTTON5", 11, wxSize(224, 34));
  encipher->SetBackgroundColour(wxColour(81, 181, 238));
  cell(encipher, centred);
  cipher = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, wxSize(180, 29), 0, nullptr, 0,
                               wxDefaultValidator, "ID_CHOICE1"),
                  8);
  for (const char* l : cipher_labels) cipher->Append(_(l));
  cipher->SetSelection(5);
  cell(cipher, left_top);

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}
