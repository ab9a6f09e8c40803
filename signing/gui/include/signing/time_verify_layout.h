// Builds the controls of the timestamp checker; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct time_verify_layout {
  wxButton* exit = nullptr;                  // "ID_BUTTON1"
  wxStaticText* heading = nullptr;           // "ID_STATICTEXT1"
  wxStaticText* file_label = nullptr;        // "ID_STATICTEXT2"
  wxTextCtrl* stampee = nullptr;             // "ID_STAMPEE_CTRL"
  wxButton* select_file = nullptr;           // "ID_BUTTON3"
  wxStaticText* target_label = nullptr;      // "ID_STATICTEXT5"
  wxTextCtrl* target = nullptr;              // "ID_TIM_SIG_FIL_CTRL"
  wxStaticText* claimed_label = nullptr;     // "ID_STATICTEXT4"
  wxStaticText* timing_label = nullptr;      // "ID_STATICTEXT3"
  wxTextCtrl* timing = nullptr;              // "ID_TIM_INF_CTRL"
  wxTextCtrl* claimed = nullptr;             // "ID_TEXTCTRL3"
  wxButton* select_key = nullptr;            // "ID_BUTTON5"
  wxStaticText* key_label = nullptr;         // "ID_STATICTEXT6"
  wxStaticText* key_domain_label = nullptr;  // "ID_STATICTEXT7"
  wxTextCtrl* key_id = nullptr;              // "ID_KYID_CTRL"
  wxTextCtrl* key_holder = nullptr;          // "ID_KYFULLNAM_CTRL"
  wxTextCtrl* key_domain = nullptr;          // "ID_TEXTCTRL1"
  wxButton* verify = nullptr;                // "ID_BUTTON2"
  wxStaticText* cur_domain_label = nullptr;  // "ID_STATICTEXT8"
  wxStaticText* result_label = nullptr;      // "ID_STATICTEXT9"
  wxTextCtrl* result = nullptr;              // "ID_EVALCTRL"
  wxTextCtrl* cur_domain = nullptr;          // "ID_TEXTCTRL2"

  struct ids {
    long button1, text1, text2, stampee, button3, text5, target, text4, text3, timing, claimed,
        button5, text6, text7, key_id, key_holder, key_domain, button2, text8, text9, result,
        cur_domain;
  };
  // Creates `dialog` with the window name "id" and its 22 controls in the
  // three-column grid and fits the dialog to the grid.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids);
};
