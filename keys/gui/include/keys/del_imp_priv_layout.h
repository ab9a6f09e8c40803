// Builds the controls of the private-key list editor; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

struct del_imp_priv_layout {
  wxButton* exit = nullptr;           // "ID_BUTTON2"
  wxStaticText* heading = nullptr;    // "ID_STATICTEXT2"
  wxStaticText* idle_note = nullptr;  // "ID_STATICTEXT1"
  wxButton* remove = nullptr;         // "ID_BUTTON1"
  wxListBox* list = nullptr;          // "ID_LISTBOX1"
  wxButton* import = nullptr;         // "ID_BUTTON3"

  struct ids {
    long button2, text2, text1, button1, list1, button3;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
