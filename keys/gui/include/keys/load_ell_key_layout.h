// Builds the controls of the public-key chooser; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

struct load_ell_key_layout {
  wxButton* cancel = nullptr;   // "ID_BUTTON1"
  wxStaticText* title = nullptr;  // "ID_STATICTEXT1"
  wxStaticText* hint = nullptr;   // "ID_STATICTEXT2"
  wxButton* load = nullptr;     // "ID_BUTTON2"
  wxListBox* list = nullptr;    // "ID_LISTBOX1"

  struct ids {
    long button1, text1, text2, button2, list1;
  };
  // Creates `dialog` and its controls (the list empty) and fits it.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
