// Builds the controls of the first-run set-up; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct hatching_layout {
  wxStaticText* heading = nullptr;  // "Select a passphrase"          ID_STATICTEXT3
  wxStaticText* advice = nullptr;   // "Make it long, ..."             ID_STATICTEXT4
  wxStaticText* label1 = nullptr;   // "Carefully select ..."          ID_STATICTEXT1
  wxTextCtrl* first = nullptr;      // first passphrase field          ID_TEXTCTRL1
  wxStaticText* label2 = nullptr;   // "Type again:"                   ID_STATICTEXT2
  wxTextCtrl* second = nullptr;     // second field, Enter reported    ID_TEXTCTRL2
  wxStaticText* label5 = nullptr;   // "Salt in hex notation:"         ID_STATICTEXT5
  wxTextCtrl* salt = nullptr;       // the new salt, display only      ID_SALT_INI
  wxButton* hatch = nullptr;        // "Hatch and imprint"             ID_BUTTON1

  struct ids {
    long text3, text4, text1, field1, text2, field2, text5, salt, button1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
