// Builds the controls of the decipher dialog, 18 cells of one flexible
// grid (3 columns); nothing else.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct deciph_dialog_layout {
  wxButton* close = nullptr;        // "ID_BUTTON3" "Close/Exit"
  wxStaticText* title = nullptr;    // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;  // "ID_STATICTEXT2"
  wxTextCtrl* file = nullptr;       // "ID_TEXTCTRL1", takes drops
  wxButton* select_file = nullptr;  // "ID_BUTTON1"
  wxStaticText* key_label = nullptr;  // "ID_STATICTEXT3"
  wxButton* select_key = nullptr;   // "ID_BUTTON2"
  wxStaticText* id_label = nullptr;      // "ID_STATICTEXT5"
  wxStaticText* name_label = nullptr;    // "ID_STATICTEXT6"
  wxStaticText* domain_label = nullptr;  // "ID_STATICTEXT4"
  wxTextCtrl* key_id = nullptr;     // "ID_TEXTCTRL2", disabled
  wxTextCtrl* holder = nullptr;     // "ID_TEXTCTRL3", disabled
  wxTextCtrl* domain = nullptr;     // "ID_TEXTCTRL4", disabled
  wxCheckBox* no_splice = nullptr;  // "ID_CHECKBOX1"
  wxButton* decipher = nullptr;     // "ID_BUTTON4" "Do Decipher"

  struct ids {
    long button3, text1, text2, field1, button1, text3, button2, text5, text6, text4, field2,
        field3, field4, check1, button4;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
