// Builds the controls of the four GnuPG file dialogs; nothing else. Window
// names are those the thin classes and tests look for.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// What every one of the four opens with: the exit button and the heading in
// the first row.
struct gpg_file_layout {
  wxButton* exit = nullptr;         // "ID_BUTTON1"
  wxStaticText* heading = nullptr;  // "ID_STATICTEXT1"
};

struct gnupg_sign_layout : gpg_file_layout {
  wxTextCtrl* key_id = nullptr;     // "ID_TEXTCTRL1"
  wxTextCtrl* key_info = nullptr;   // "ID_TEXTCTRL2"
  wxButton* pick_key = nullptr;     // "ID_BUTTON2"
  wxTextCtrl* document = nullptr;   // "ID_TEXTCTRL3"
  wxButton* pick_file = nullptr;    // "ID_BUTTON3"
  wxTextCtrl* signature = nullptr;  // "ID_TEXTCTRL4", disabled
  wxButton* sign = nullptr;         // "ID_BUTTON4"
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size);
};

struct gpg_enc_layout : gpg_file_layout {
  wxTextCtrl* document = nullptr;        // "ID_TEXTCTRL1"
  wxButton* pick_file = nullptr;         // "ID_BUTTON2"
  wxTextCtrl* cipher = nullptr;          // "ID_TEXTCTRL2"
  wxStaticText* notice = nullptr;        // "ID_STATICTEXT4"
  wxTextCtrl* recipient_id = nullptr;    // "ID_TEXTCTRL3"
  wxTextCtrl* recipient_line = nullptr;  // "ID_TEXTCTRL4"
  wxButton* pick_key = nullptr;          // "ID_BUTTON3"
  wxButton* make = nullptr;              // "ID_BUTTON4"
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size);
};

struct gpg_dec_layout : gpg_file_layout {
  wxTextCtrl* cipher = nullptr;     // "ID_TEXTCTRL1"
  wxButton* pick_file = nullptr;    // "ID_BUTTON2"
  wxTextCtrl* plain = nullptr;      // "ID_TEXTCTRL2", disabled
  wxButton* decipher = nullptr;     // "ID_BUTTON3"
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size);
};

struct gpg_verify_layout : gpg_file_layout {
  wxTextCtrl* document = nullptr;    // "ID_TEXTCTRL2"
  wxButton* pick_doc = nullptr;      // "ID_BUTTON5"
  wxTextCtrl* signature = nullptr;   // "ID_TEXTCTRL1"
  wxButton* pick_sig = nullptr;      // "ID_BUTTON2"
  wxStaticText* notice = nullptr;    // "ID_STATICTEXT4"
  wxTextCtrl* key_id = nullptr;      // "ID_TEXTCTRL4"
  wxTextCtrl* key_line = nullptr;    // "ID_TEXTCTRL5"
  wxButton* pick_key = nullptr;      // "ID_BUTTON6"
  wxButton* verify = nullptr;        // "ID_BUTTON3"
  wxTextCtrl* verdict = nullptr;     // "ID_TEXTCTRL3"
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size);
};
