// Builds the controls of the public-key entry dialog; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct load_save_pub_layout {
  wxButton* exit = nullptr;          // "ID_BUTTON4"
  wxStaticText* heading = nullptr;   // "ID_STATICTEXT1"
  wxStaticText* id_label = nullptr;  // "ID_STATICTEXT2"
  wxStaticText* name_label = nullptr;    // "ID_STATICTEXT3"
  wxStaticText* domain_label = nullptr;  // "ID_STATICTEXT4"
  wxTextCtrl* id = nullptr;          // "ID_TEXTCTRL1"
  wxTextCtrl* holder = nullptr;      // "ID_TEXTCTRL2"
  wxTextCtrl* domain = nullptr;      // "ID_TEXTCTRL3"
  wxStaticText* x_label = nullptr;   // "ID_STATICTEXT5"
  wxTextCtrl* x = nullptr;           // "ID_TEXTCTRL4"
  wxStaticText* y_label = nullptr;   // "ID_STATICTEXT6"
  wxTextCtrl* y = nullptr;           // "ID_TEXTCTRL5"
  wxButton* save = nullptr;          // "ID_BUTTON1"
  wxButton* retrieve = nullptr;      // "ID_BUTTON2"
  wxButton* import = nullptr;        // "ID_BUTTON3"

  struct ids {
    long button4, text1, text2, text3, text4, field1, field2, field3, text5, field4, text6, field5,
        button1, button2, button3;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
