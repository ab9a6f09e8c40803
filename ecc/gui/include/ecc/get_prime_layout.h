// Builds the controls of the prime generator; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct get_prime_layout {
  wxButton* exit = nullptr;           // "ID_BUTTON2"
  wxStaticText* heading = nullptr;    // "ID_STATICTEXT1"
  wxStaticText* hex_label = nullptr;  // "ID_STATICTEXT2"
  wxTextCtrl* hex = nullptr;          // "ID_TEXTCTRL1"
  wxStaticText* dec_label = nullptr;  // "ID_STATICTEXT3"
  wxTextCtrl* dec = nullptr;          // "ID_TEXTCTRL2"
  wxButton* hex_to_dec = nullptr;     // "ID_BUTTON5"
  wxButton* dec_to_hex = nullptr;     // "ID_BUTTON6"
  wxButton* random_start = nullptr;   // "ID_BUTTON1"
  wxTextCtrl* byte_count = nullptr;   // "ID_TEXTCTRL3"
  wxButton* next_hex = nullptr;       // "ID_BUTTON3"
  wxButton* next_dec = nullptr;       // "ID_BUTTON4"
  wxCheckBox* only_3mod4 = nullptr;   // "ID_CHECKBOX1"

  struct ids {
    long button2, text1, text2, field1, text3, field2, button5, button6, button1, field3,
        button3, button4, check1;
  };
  // Creates `dialog` and its controls, sets the sizer and fits the dialog.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
