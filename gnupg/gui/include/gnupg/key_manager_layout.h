// Builds the controls of the two key managers and of the key-generation
// dialog; nothing else. Window names are those the handlers and tests look
// for ("ID_BUTTON1", ...); ids are handed in by the thin classes.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct gpg_manag_priv_layout {
  wxButton* exit = nullptr;         // "ID_BUTTON1"
  wxStaticText* heading = nullptr;  // "ID_STATICTEXT1"
  wxButton* export_key = nullptr;   // "ID_BUTTON5"
  wxListBox* list = nullptr;        // "ID_LISTBOX1"
  wxButton* select_sign = nullptr;  // "ID_BUTTON4"
  wxButton* delete_key = nullptr;   // "ID_BUTTON3"
  wxButton* import_key = nullptr;   // "ID_BUTTON6"
  wxButton* make_new = nullptr;     // "ID_BUTTON2"

  struct ids {
    long button1, text1, button5, list1, button4, button3, button6, button2;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};

struct gpg_add_pub_layout {
  wxButton* exit = nullptr;          // "ID_BUTTON1"
  wxStaticText* heading = nullptr;   // "ID_STATICTEXT1"
  wxButton* export_key = nullptr;    // "ID_BUTTON5"
  wxListBox* list = nullptr;         // "ID_LISTBOX1"
  wxButton* delete_key = nullptr;    // "ID_BUTTON4"
  wxButton* load_file = nullptr;     // "ID_BUTTON2"
  wxButton* load_text = nullptr;     // "ID_BUTTON3"
  wxTextCtrl* text = nullptr;        // "ID_TEXTCTRL2"
  wxButton* sign_key = nullptr;      // "ID_BUTTON6"
  wxStaticText* hint = nullptr;      // "ID_STATICTEXT3"

  struct ids {
    long button1, text1, button5, list1, button4, button2, button3, textctrl2, button6, text3;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};

struct gpg_new_key_layout {
  wxButton* cancel = nullptr;        // "ID_BUTTON1"
  wxStaticText* heading = nullptr;   // "ID_STATICTEXT1"
  wxTextCtrl* name = nullptr;        // "ID_TEXTCTRL1"
  wxTextCtrl* comment = nullptr;     // "ID_TEXTCTRL2"
  wxTextCtrl* email = nullptr;       // "ID_TEXTCTRL3"
  wxChoice* algorithm = nullptr;     // "ID_CHOICE1"
  wxChoice* length = nullptr;        // "ID_CHOICE2"
  wxSlider* validity = nullptr;      // "ID_SLIDER1"
  wxTextCtrl* passphrase = nullptr;  // "ID_TEXTCTRL4"
  wxTextCtrl* repeat = nullptr;      // "ID_TEXTCTRL5"
  wxButton* make = nullptr;          // "ID_BUTTON2"

  struct ids {
    long button1, text1, name, comment, email, algorithm, length, validity, passphrase, repeat,
        button2;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
