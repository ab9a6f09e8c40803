// Builds the controls of the password tool; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct advancd_symm_layout {
  wxButton* abort = nullptr;            // "ID_BUTTON1"
  wxStaticText* heading = nullptr;      // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;   // "ID_STATICTEXT2"
  wxTextCtrl* file = nullptr;           // "ID_TEXTCTRL1"
  wxButton* select = nullptr;           // "ID_BUTTON3"
  wxStaticText* pass_label = nullptr;   // "ID_STATICTEXT7"
  wxTextCtrl* password = nullptr;       // "ID_TEXTCTRL4"
  wxCheckBox* legacy = nullptr;         // "ID_LEGACY_BOX"
  wxStaticText* key_label = nullptr;    // "ID_STATICTEXT8"
  wxTextCtrl* key = nullptr;            // "ID_TEXTCTRL5"
  wxButton* preview = nullptr;          // "ID_BUTTON7"
  wxStaticText* salt_label = nullptr;   // "ID_STATICTEXT3"
  wxTextCtrl* salt = nullptr;           // "ID_TEXTCTRL2"
  wxButton* new_salt = nullptr;         // "ID_BUTTON4"
  wxStaticText* factor_label = nullptr; // "ID_STATICTEXT4"
  wxSpinCtrl* factor = nullptr;         // "ID_SPINCTRL1"
  wxStaticText* cipher_label = nullptr; // "ID_STATICTEXT5"
  wxChoice* cipher = nullptr;           // "ID_CHOICE1"
  wxStaticText* domain_label = nullptr; // "ID_STATICTEXT6"
  wxCheckBox* camouflage = nullptr;     // "ID_PLSC"
  wxButton* do_symmetric = nullptr;     // "ID_BUTTON2"
  wxTextCtrl* domain = nullptr;         // "ID_TEXTCTRL3"
  wxButton* encipher = nullptr;         // "ID_BUTTON5"
  wxStaticText* override_note = nullptr;// "ID_STATICTEXT9"
  wxButton* decipher = nullptr;         // "ID_BUTTON6"

  struct ids {
    long button1, text1, text2, field1, button3, text7, field4, legacy, text8, field5, button7,
        text3, field2, button4, text4, spin1, text5, choice1, text6, plsc, button2, field3,
        button5, text9, button6;
  };
  // Creates `dialog` and its controls (the choice filled with the cipher
  // labels, nothing selected), sets the sizer and fits the dialog.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
