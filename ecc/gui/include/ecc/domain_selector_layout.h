// Builds the controls of the domain list dialog; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct domain_selector_layout {
  wxButton* ok = nullptr;              // "ID_BUTTON1"
  wxTextCtrl* heading = nullptr;       // "ID_TEXTCTRL1"
  wxButton* discard = nullptr;         // "ID_BUTTON2"
  wxStaticText* label = nullptr;       // "ID_STATICTEXT1"
  wxListBox* list = nullptr;           // "ID_LISTBOX1"
  wxButton* set_default = nullptr;     // "ID_BUTTON9"
  wxButton* remove = nullptr;          // "ID_BUTTON3"
  wxButton* sort_asc = nullptr;        // "ID_BUTTON4"
  wxButton* sort_desc = nullptr;       // "ID_BUTTON5"
  wxButton* import = nullptr;          // "ID_BUTTON7"
  wxButton* move_top = nullptr;        // "ID_BUTTON6"
  wxButton* move_bottom = nullptr;     // "ID_BUTTON8"
  wxButton* export_one = nullptr;      // "ID_BUTTON10"
  wxButton* analyze = nullptr;         // "ID_BUTTON11"
  wxButton* make_permanent = nullptr;  // "ID_BUTTON12"
  wxButton* show_params = nullptr;     // "ID_BUTTON13"

  // In the order of the controls.
  struct ids {
    long button1, field1, button2, text1, list1, button9, button3, button4, button5, button7,
        button6, button8, button10, button11, button12, button13;
  };
  // Creates `dialog` and its controls (the list empty), sets the sizer and
  // fits the dialog.
  void build(wxDialog* dialog, wxWindow* parent, const ids& ids);
};
