// Builds the controls of the cap key question; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct cap_questn_layout {
  wxButton* abort = nullptr;     // "ID_BUTTON1"
  wxStaticText* hint = nullptr;  // "ID_STATICTEXT1"
  wxButton* capped = nullptr;    // "ID_BUTTON2"
  wxTextCtrl* key = nullptr;     // "ID_TEXTCTRL1", masked, Enter processed
  wxCheckBox* legacy = nullptr;  // "ID_CHECKBOX1"

  struct ids {
    long button1, text1, button2, field1, check1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
