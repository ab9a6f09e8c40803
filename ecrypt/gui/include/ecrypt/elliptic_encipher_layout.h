// Builds the controls of the encipher dialog; nothing else. The grid has
// three columns and 27 cells (24 controls, three spacers), filled row by
// row, each cell with a 5-pixel border.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct elliptic_encipher_layout {
  wxButton* exit = nullptr;              // "ID_BUTTON4"
  wxStaticText* heading = nullptr;       // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;    // "ID_STATICTEXT2"
  wxTextCtrl* file = nullptr;            // "ID_TEXTCTRL1"
  wxButton* select_file = nullptr;       // "ID_BUTTON1"
  wxStaticText* key_heading = nullptr;   // "ID_STATICTEXT3"
  wxButton* from_store = nullptr;        // "ID_BUTTON2"
  wxStaticText* id_label = nullptr;      // "ID_STATICTEXT8"
  wxTextCtrl* key_id = nullptr;          // "ID_TEXTCTRL2"
  wxTextCtrl* domain = nullptr;          // "ID_TEXTCTRL7", disabled
  wxStaticText* holder_label = nullptr;  // "ID_STATICTEXT9"
  wxTextCtrl* holder = nullptr;          // "ID_TEXTCTRL3"
  wxButton* from_file = nullptr;         // "ID_BUTTON3"
  wxStaticText* ax_label = nullptr;      // "ID_STATICTEXT4"
  wxTextCtrl* ax = nullptr;              // "ID_TEXTCTRL4"
  wxCheckBox* cap = nullptr;             // "ID_NADABOX"
  wxStaticText* ay_label = nullptr;      // "ID_STATICTEXT5"
  wxTextCtrl* ay = nullptr;              // "ID_TEXTCTRL5"
  wxButton* raru_info = nullptr;         // "ID_BUTTON6"
  wxStaticText* name_label = nullptr;    // "ID_STATICTEXT7"
  wxTextCtrl* cipher_name = nullptr;     // "ID_TEXTCTRL6"
  wxStaticText* cipher_label = nullptr;  // "ID_STATICTEXT6"
  wxButton* encipher = nullptr;          // "ID_BUTTON5"
  wxChoice* cipher = nullptr;            // "ID_CHOICE1"

  struct ids {
    long button4, text1, text2, field1, button1, text3, button2, text8, field2, field7, text9,
        field3, button3, text4, field4, nadabox, text5, field5, button6, text7, field6, text6,
        button5, choice1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
