// Builds the controls of the passphrase prompt; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct pw_request_layout {
  wxStaticText* heading = nullptr;  // "Passphrase request(...)"   ID_STATICTEXT1
  wxTextCtrl* prompt = nullptr;     // the caller's prompt         ID_TEXTCTRL1
  wxTextCtrl* passphrase = nullptr; // password, Enter reported    ID_TEXTCTRL2
  wxButton* submit = nullptr;       // "Submit"                    ID_BUTTON1

  struct ids {
    long text1, field1, field2, button1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
