// Builds the controls of the private-key chooser; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

struct ellky_load1_layout {
  wxButton* exit = nullptr;       // "ID_BUTTON1"
  wxStaticText* title = nullptr;  // "ID_STATICTEXT1"
  wxStaticText* notice = nullptr;  // "ID_STATICTEXT2"
  wxButton* load = nullptr;       // "ID_BUTTON2"
  wxListBox* list = nullptr;      // "ID_LISTBOX1"

  struct ids {
    long button1, text1, text2, button2, list1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
