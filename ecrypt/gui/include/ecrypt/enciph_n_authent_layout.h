// Builds the controls of the sign-and-encipher dialog; nothing else. The
// grid has three columns and 24 cells (22 controls, two spacers), filled row
// by row, each cell with proportion 1 and a 5-pixel border.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct enciph_n_authent_layout {
  wxButton* exit = nullptr;               // "ID_BUTTON1"
  wxStaticText* heading = nullptr;        // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;     // "ID_STATICTEXT2"
  wxTextCtrl* file = nullptr;             // "ID_TEXTCTRL1"
  wxButton* select_file = nullptr;        // "ID_BUTTON2"
  wxStaticText* output_label = nullptr;   // "ID_STATICTEXT5"
  wxTextCtrl* output = nullptr;           // "ID_TEXTCTRL4"
  wxButton* out_dir = nullptr;            // "ID_BUTTON7"
  wxStaticText* recip_label = nullptr;    // "ID_STATICTEXT3"
  wxTextCtrl* recipient = nullptr;        // "ID_TEXTCTRL2"
  wxButton* recip_key = nullptr;          // "ID_BUTTON3"
  wxStaticText* signer_label = nullptr;   // "ID_STATICTEXT4"
  wxTextCtrl* signer = nullptr;           // "ID_TEXTCTRL3"
  wxButton* sign_key = nullptr;           // "ID_BUTTON4"
  wxCheckBox* deterministic = nullptr;    // "ID_CHECKBOX2"
  wxButton* sign_encipher = nullptr;      // "ID_BUTTON5"
  wxCheckBox* cap = nullptr;              // "ID_NADACHECKBOX"
  wxStaticText* hash_label = nullptr;     // "ID_STATICTEXT10"
  wxStaticText* cipher_label = nullptr;   // "ID_STATICTEXT11"
  wxButton* raru_info = nullptr;          // "ID_BUTTON6"
  wxChoice* hash = nullptr;               // "ID_CHOICE2"
  wxChoice* cipher = nullptr;             // "ID_CHOICE1"

  struct ids {
    long button1, text1, text2, field1, button2, text5, field4, button7, text3, field2, button3,
        text4, field3, button4, checkbox2, button5, nadacheckbox, text10, text11, button6,
        choice2, choice1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);

  // The choices' texts, by index (the spacing inside is part of them).
  static const char* const hash_labels[7];
  static const char* const cipher_labels[11];
};
