// Builds the controls of the login dialog; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct mylogin_layout {
  static constexpr int title_points = 13;
  static constexpr int warning_points = 11;
  static constexpr int small_points = 8;

  wxStaticText* prompt = nullptr;     // "Type your Passphrase:"  ID_STATICTEXT1
  wxTextCtrl* passphrase = nullptr;   // password field            ID_TEXTCTRL1
  wxButton* login = nullptr;          // "Login"                   ID_BUTTON1
  wxStaticText* warning = nullptr;    // the attention line        ID_STATICTEXT2
  wxTextCtrl* salt = nullptr;         // "Salt: ...", disabled     ID_TEXTCTRL2
  wxCheckBox* legacy = nullptr;       // legacy interpretation     ID_LEGACY_BOX

  struct ids {
    long text1, field1, button1, text2, field2, legacy;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
