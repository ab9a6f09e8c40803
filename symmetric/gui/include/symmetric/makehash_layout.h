// Builds the controls of the hash-a-file tool; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct makehash_layout {
  wxButton* exit = nullptr;           // "ID_BUTTON2"
  wxStaticText* heading = nullptr;    // "ID_STATICTEXT1"
  wxButton* make = nullptr;           // "ID_BUTTON3"
  wxStaticText* file_label = nullptr; // "ID_STATICTEXT2"
  wxTextCtrl* file = nullptr;         // "ID_TEXTCTRL1"
  wxButton* select = nullptr;         // "ID_BUTTON1"
  wxStaticText* note = nullptr;       // "ID_STATICTEXT3"
  wxStaticText* choice_label = nullptr; // "ID_STATICTEXT4"
  wxStaticText* result_label = nullptr; // "ID_STATICTEXT5"
  wxTextCtrl* result = nullptr;       // "ID_TEXTCTRL2"
  wxChoice* hash = nullptr;           // "ID_CHOICE1"

  struct ids {
    long button2, text1, button3, text2, field1, button1, text3, text4, text5, field2, choice1;
  };
  // Creates `dialog` and its controls (the choice filled, nothing selected),
  // sets the sizer and sizes the dialog.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
