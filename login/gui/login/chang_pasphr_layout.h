// Builds the controls of the passphrase change; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct chang_pasphr_layout {
  wxButton* exit = nullptr;           // "Cancel/exit"            ID_BUTTON1
  wxStaticText* old_label = nullptr;  // "Type old Passphrase:"   ID_STATICTEXT1
  wxTextCtrl* old_pw = nullptr;       // old passphrase           ID_TEXTCTRL1
  wxStaticText* new_label = nullptr;  // "New Passphrase:"        ID_STATICTEXT2
  wxTextCtrl* new_pw = nullptr;       // new passphrase           ID_TEXTCTRL2
  wxStaticText* again_label = nullptr;  // "Type Again:"          ID_STATICTEXT3
  wxTextCtrl* repeat = nullptr;       // repeat, Enter reported   ID_TEXTCTRL3
  wxButton* change = nullptr;         // "Do Change"              ID_BUTTON2
  wxButton* new_salt = nullptr;       // "Change Salt"            ID_BUTTON3
  wxStaticText* salt_label = nullptr; // "Salt:"                  ID_STATICTEXT5
  wxTextCtrl* salt = nullptr;         // salt hex, disabled       ID_TEXTCTRL5
  wxStaticText* factor_label = nullptr;  // "Stretch factor:"     ID_STATICTEXT4
  wxSpinCtrl* factor = nullptr;       // 1 .. 100                 ID_SPINCTRL1

  struct ids {
    long button1, text1, field1, text2, field2, text3, field3, button2, button3, text5, field5,
        text4, spin1;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids, int factor_min, int factor_max);
};
