// Builds the controls of the verification dialog; nothing else. Every
// control is named after its id ("ID_BUTTON5", ...). A grid of four
// columns puts each label in the cell left of its field, on the field's row:
//   Cancel/Exit | title
//   "File to prove:" | document (2 columns) | Select File to Prove
//   "signature file:" | signature file (3 columns)
//   "Public Key of Signer" | hint (2 columns) | Get Stored Pubkey
//   "Key ID:" | key id | "Name of Signer " | holder
//   "Key Domain" | key domain | "System Domain" | system domain
//   "Publc key components Ax:" | Ax (3 columns)
//   "Ay:" | Ay (3 columns)
//   Import Pubkey | Add key to local storage | New System Domain | Prove
//   result (4 columns)
// The members keep the order of the controls' ids.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gbsizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct elliptic_verify_layout {
  // Row 1
  wxButton* cancel = nullptr;            // "ID_BUTTON5"
  wxStaticText* title = nullptr;         // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;    // "ID_STATICTEXT2"
  // Row 2
  wxTextCtrl* document = nullptr;        // "ID_TEXTCTRL1"
  wxButton* select = nullptr;            // "ID_BUTTON1"
  wxStaticText* sig_label = nullptr;     // "ID_STATICTEXT11"
  // Row 3
  wxTextCtrl* signature = nullptr;       // "ID_TEXTCTRL9"
  wxStaticText* key_heading = nullptr;   // "ID_STATICTEXT3"
  wxStaticText* hint = nullptr;          // "ID_STATICTEXT10"
  // Row 4
  wxButton* stored_key = nullptr;        // "ID_BUTTON2"
  wxStaticText* id_label = nullptr;      // "ID_STATICTEXT4"
  wxStaticText* holder_label = nullptr;  // "ID_STATICTEXT5"
  // Row 5
  wxStaticText* domain_label = nullptr;  // "ID_STATICTEXT6"
  wxTextCtrl* key_id = nullptr;          // "ID_TEXTCTRL2"
  wxTextCtrl* holder = nullptr;          // "ID_TEXTCTRL3"
  // Row 6
  wxTextCtrl* key_domain = nullptr;      // "ID_TEXTCTRL4"
  wxStaticText* ax_label = nullptr;      // "ID_STATICTEXT7"
  wxTextCtrl* ax = nullptr;              // "ID_TEXTCTRL5"
  // Row 7
  wxStaticText* system_label = nullptr;  // "ID_STATICTEXT9"
  wxStaticText* ay_label = nullptr;      // "ID_STATICTEXT8"
  wxTextCtrl* ay = nullptr;              // "ID_TEXTCTRL6"
  // Row 8
  wxTextCtrl* system_domain = nullptr;   // "ID_TEXTCTRL7"
  wxButton* import_key = nullptr;        // "ID_BUTTON4"
  wxButton* prove = nullptr;             // "ID_BUTTON6"
  // Row 9
  wxButton* new_domain = nullptr;        // "ID_BUTTON7"
  wxButton* store_key = nullptr;         // "ID_BUTTON3"
  wxTextCtrl* result = nullptr;          // "ID_TEXTCTRL8"

  struct ids {
    long button5, text1, text2, field1, button1, text11, field9, text3, text10, button2, text4,
        text5, text6, field2, field3, field4, text7, field5, text9, text8, field6, field7,
        button4, button6, button7, button3, field8;
  };
  static constexpr int control_count = 27;

  wxGridBagSizer* grid = nullptr;

  // Creates `dialog` and its controls, sets the sizer and sizes the dialog
  // to what the grid needs.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
  // Makes the coordinate fields tall enough to show `digits` hexadecimal
  // digits whole (wrapped at the field's width) and sizes the dialog anew.
  void fit_coordinates(int digits);
};
