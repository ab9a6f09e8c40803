// Builds the controls of the one-line input; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

struct ask_input_layout {
  wxButton* cancel = nullptr;     // "ID_BUTTON1"
  wxTextCtrl* prompt = nullptr;   // "ID_TEXTCTRL1"
  wxStaticText* label = nullptr;  // "ID_STATICTEXT2"
  wxTextCtrl* answer = nullptr;   // "ID_TEXTCTRL2"
  wxButton* ok = nullptr;         // "ID_BUTTON2"

  struct ids {
    long cancel, prompt, label, answer, ok;
  };
  // Creates `dialog` and its controls; fitting is left to the caller, which
  // first hands the timer to the dialog.
  // masked: the answer field is a password field.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const ids& ids,
             bool masked = false);
  // Sizes the prompt field to `prompt_text` (its lines wrap; never below its
  // given size, never above what the screen leaves) and fits the dialog.
  void fit(wxDialog* dialog, const wxString& prompt_text);
};
