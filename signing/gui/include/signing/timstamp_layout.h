// Builds the controls of the timestamp maker; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct timstamp_layout {
  wxButton* exit = nullptr;                  // "ID_BUTTON1"
  wxStaticText* heading = nullptr;           // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;        // "ID_STATICTEXT2"
  wxTextCtrl* stampee = nullptr;             // "ID_STAMPEE_CTRL"
  wxButton* select_file = nullptr;           // "ID_BUTTON3"
  wxStaticText* target_label = nullptr;      // "ID_STATICTEXT5"
  wxTextCtrl* target = nullptr;              // "ID_TIM_SIG_FIL_CTRL"
  wxStaticText* timing_label = nullptr;      // "ID_STATICTEXT3"
  wxTextCtrl* timing = nullptr;              // "ID_TIM_INF_CTRL"
  wxButton* refresh = nullptr;               // "ID_BUTTON4"
  wxStaticText* client_label = nullptr;      // "ID_STATICTEXT10"
  wxTextCtrl* client = nullptr;              // "ID_CLI_NAM"
  wxStaticText* zone_label = nullptr;        // "ID_STATICTEXT4"
  wxStaticText* comment_label = nullptr;     // "ID_STATICTEXT11"
  wxTextCtrl* comment = nullptr;             // "ID_COMM_CTRL"
  wxTextCtrl* zone = nullptr;                // "ID_TEXTCTRL3"
  wxStaticText* key_label = nullptr;         // "ID_STATICTEXT6"
  wxButton* select_key = nullptr;            // "ID_BUTTON5"
  wxStaticText* hash_label = nullptr;        // "ID_STATICTEXT9"
  wxTextCtrl* key_id = nullptr;              // "ID_KYID_CTRL"
  wxTextCtrl* key_holder = nullptr;          // "ID_KYFULLNAM_CTRL"
  wxChoice* hash = nullptr;                  // "ID_CHOICE1"
  wxStaticText* key_domain_label = nullptr;  // "ID_STATICTEXT7"
  wxButton* stamp = nullptr;                 // "ID_BUTTON2"
  wxStaticText* cur_domain_label = nullptr;  // "ID_STATICTEXT8"
  wxTextCtrl* key_domain = nullptr;          // "ID_TEXTCTRL1"
  wxTextCtrl* cur_domain = nullptr;          // "ID_TEXTCTRL2"

  struct ids {
    long button1, text1, text2, stampee, button3, text5, target, text3, timing, button4, text10,
        client, text4, text11, comment, zone, text6, button5, text9, key_id, key_holder, choice1,
        text7, button2, text8, key_domain, cur_domain;
  };
  // Creates `dialog` (id -1, default position and size) and its controls in
  // the three-column grid, the hash choice filled and nothing selected, and
  // fits the dialog to the grid.
  void build(wxDialog* dialog, wxWindow* parent, const ids& ids);
};
