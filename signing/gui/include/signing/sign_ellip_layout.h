// Builds the controls of the signing dialog; nothing else. All nineteen sit
// in one flexible grid of three columns, row by row, with an empty spacer
// in the last cell; the grid sizes the dialog.
#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct sign_ellip_layout {
  // The picture, read from the working folder.
  static constexpr const char* picture_file = "unterschrift.png";

  wxButton* exit = nullptr;            // "Cancel/Exit"                   ID_BUTTON4
  wxStaticText* title = nullptr;       // "ECCS Sign File"                ID_STATICTEXT1
  wxCheckBox* deterministic = nullptr; // "Deterministic Signature"       ID_CHECKBOX1
  wxStaticText* file_label = nullptr;  // "File to Sign:"                 ID_STATICTEXT2
  wxTextCtrl* file = nullptr;          // path of the file to sign        ID_TEXTCTRL1
  wxButton* select_file = nullptr;     // "Select File"                   ID_BUTTON1
  wxStaticText* id_label = nullptr;    // "ECCS-Key ID: "                 ID_STATICTEXT3
  wxTextCtrl* key_id = nullptr;        // id of the current key           ID_TEXTCTRL2
  wxButton* select_key = nullptr;      // "Select other Key"              ID_BUTTON2
  wxStaticText* name_label = nullptr;  // "Full Name:"                    ID_STATICTEXT5
  wxTextCtrl* holder = nullptr;        // holder of the current key       ID_TEXTCTRL5
  wxStaticText* hash_label = nullptr;  // "Select Hash"                   ID_STATICTEXT6
  wxStaticText* domain_label = nullptr;  // "Current System Domain \nKey Domain" ID_STATICTEXT4
  wxStaticBitmap* picture = nullptr;   // "unterschrift.png"              ID_STATICBITMAP1
  wxChoice* hash = nullptr;            // the eight hash labels           ID_CHOICE1
  wxTextCtrl* current_domain = nullptr;  // name of the current domain    ID_TEXTCTRL3
  wxButton* sign = nullptr;            // "Create Signature"              ID_BUTTON3
  wxButton* sign_many = nullptr;       // "Multiple Signatures"           ID_BUTTON5
  wxTextCtrl* key_domain = nullptr;    // domain name of the current key  ID_TEXTCTRL4

  struct ids {
    long button4, text1, check1, text2, field1, button1, text3, field2, button2, text5, field5,
        text6, text4, bitmap1, choice1, field3, button3, button5, field4;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);

  // The picture as read, or an empty bitmap when the file is missing or
  // cannot be read (no message).
  static wxBitmap load_picture(const wxString& file);
};
