// Builds the controls of the key pair editor; nothing else. Thirty items in
// a two-column grid, filled left to right.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct ellip_ky_sav_layout {
  wxButton* cancel_exit = nullptr;     // "ID_BUTTON1"
  wxStaticText* title = nullptr;       // "ID_STATICTEXT1"
  wxStaticText* acronym = nullptr;     // "ID_STATICTEXT11"
  wxStaticText* privacy = nullptr;     // "ID_STATICTEXT10"
  wxStaticText* id_label = nullptr;    // "ID_STATICTEXT2"
  wxTextCtrl* id = nullptr;            // "ID_TEXTCTRL1"
  wxStaticText* name_label = nullptr;  // "ID_STATICTEXT3"
  wxTextCtrl* holder = nullptr;        // "ID_TEXTCTRL2"
  wxStaticText* domain_label = nullptr;   // "ID_STATICTEXT4"
  wxTextCtrl* key_domain = nullptr;       // "ID_TEXTCTRL3"
  wxStaticText* default_label = nullptr;  // "ID_STATICTEXT9"
  wxTextCtrl* default_domain = nullptr;   // "ID_TEXTCTRL7"
  wxStaticText* d_label = nullptr;        // "ID_STATICTEXT5"
  wxTextCtrl* d = nullptr;                // "ID_TEXTCTRL4"
  wxButton* show_d = nullptr;             // "ID_BUTTON9"
  wxButton* load = nullptr;               // "ID_BUTTON6"
  wxButton* refresh = nullptr;            // "ID_BUTTON4"
  wxStaticText* public_label = nullptr;   // "ID_STATICTEXT6"
  wxStaticText* ax_label = nullptr;       // "ID_STATICTEXT7"
  wxTextCtrl* ax = nullptr;               // "ID_TEXTCTRL5"
  wxStaticText* ay_label = nullptr;       // "ID_STATICTEXT8"
  wxTextCtrl* ay = nullptr;               // "ID_TEXTCTRL6"
  wxButton* make = nullptr;               // "ID_BUTTON5"
  wxCheckBox* other_domains = nullptr;    // "ID_CHECKBOX1"
  wxButton* store = nullptr;              // "ID_BUTTON2"
  wxCheckBox* store_public = nullptr;     // "ID_CHECKBOX2"
  wxButton* export_pub = nullptr;         // "ID_BUTTON3"
  wxButton* import_secret = nullptr;      // "ID_BUTTON8"
  wxButton* store_pub_entry = nullptr;    // "ID_BUTTON10"
  wxButton* export_secret = nullptr;      // "ID_BUTTON7"

  struct ids {
    long button1, text1, text11, text10, text2, ctrl1, text3, ctrl2, text4, ctrl3, text9, ctrl7,
        text5, ctrl4, button9, button6, button4, text6, text7, ctrl5, text8, ctrl6, button5,
        check1, button2, check2, button3, button8, button10, button7;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
