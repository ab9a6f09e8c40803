// Builds the controls of the private-key display; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct pw_show_layout {
  wxButton* cancel = nullptr;    // "ID_BUTTON1"
  wxStaticText* notice = nullptr;  // "ID_STATICTEXT1"
  wxButton* update = nullptr;    // "ID_BUTTON2"
  wxTextCtrl* text = nullptr;    // "ID_TEXTCTRL1"

  struct ids {
    long button1, text1, button2, textctrl1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
