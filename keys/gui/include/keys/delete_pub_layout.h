// Builds the controls of the public-key list editor; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

struct delete_pub_layout {
  wxButton* exit = nullptr;          // "ID_BUTTON2"
  wxStaticText* heading = nullptr;   // "ID_STATICTEXT1"
  wxStaticText* idle_note = nullptr;  // "ID_STATICTEXT3"
  wxButton* export_key = nullptr;    // "ID_EXP_BUTTON"
  wxButton* import = nullptr;        // "ID_BUTTON3"
  wxButton* move_down = nullptr;     // "ID_BUTTON5"
  wxButton* move_up = nullptr;       // "ID_BUTTON4"
  wxButton* move_bottom = nullptr;   // "ID_BUTTON6"
  wxButton* move_top = nullptr;      // "ID_BUTTON7"
  wxButton* remove = nullptr;        // "ID_BUTTON1"
  wxListBox* list = nullptr;         // "ID_LISTBOX1"

  struct ids {
    long button2, text1, text3, exp_button, button3, button5, button4, button6, button7, button1,
        list1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
