// Builds the controls of the Settings dialog; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct settings_ids {
  long button3, text2, button1, text1, field1, button2, text3, field2, button4, text4, choice1,
      text5, choice2;
};

struct settings_layout {
  wxButton* cancel = nullptr;        // "Exit/Cancel"       ID_BUTTON3
  wxStaticText* heading = nullptr;   //                     ID_STATICTEXT2
  wxButton* accept = nullptr;        // "Exit/accept"       ID_BUTTON1
  wxStaticText* sign_label = nullptr;    //                 ID_STATICTEXT1
  wxTextCtrl* sign_dir = nullptr;        // signing folder  ID_TEXTCTRL1
  wxButton* sign_select = nullptr;       // "Select Directory" ID_BUTTON2
  wxStaticText* cipher_label = nullptr;  //                 ID_STATICTEXT3
  wxTextCtrl* cipher_dir = nullptr;      // cipher folder   ID_TEXTCTRL2
  wxButton* cipher_select = nullptr;     // "Select Directory" ID_BUTTON4
  wxStaticText* cip_label = nullptr;     //                 ID_STATICTEXT4
  wxChoice* cipher = nullptr;            // cipher names    ID_CHOICE1
  wxStaticText* hash_label = nullptr;    //                 ID_STATICTEXT5
  wxChoice* hash = nullptr;              // hash names      ID_CHOICE2

  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const settings_ids& ids);
};
