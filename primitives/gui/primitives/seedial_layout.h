// Builds the controls of the pool's remix dialog; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct seedial_layout {
  wxButton* cancel = nullptr;     // "ID_BUTTON2"
  wxStaticText* title = nullptr;  // "ID_STATICTEXT1"
  wxStaticText* hint = nullptr;   // "ID_STATICTEXT2"
  wxButton* develop = nullptr;    // "ID_BUTTON1"
  wxTextCtrl* text = nullptr;     // "ID_TEXTCTRL1"

  struct ids {
    long cancel, title, hint, develop, text;
  };
  // Creates `dialog` and its controls, sets the sizer, fits the dialog.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
