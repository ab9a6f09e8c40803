// Builds the controls of the yes/no question; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

struct ask_dialog_layout {
  wxTextCtrl* question = nullptr;  // "ID_TEXTCTRL1"
  wxButton* ok = nullptr;          // "ID_OK"
  wxButton* no = nullptr;          // "ID_CANCEL"

  void build(wxDialog* dialog, wxWindow* parent, long text_id, long ok_id, long no_id);
  // Sizes the question field to `text` (never below its given size, never
  // above what the screen leaves) and fits the dialog again.
  void fit(wxDialog* dialog, const wxString& text);
};
