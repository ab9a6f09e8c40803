// Builds the controls of the message box; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

struct thrower_layout {
  wxTextCtrl* message = nullptr;  // "ID_TEXTCTRL1"
  wxButton* ok = nullptr;         // "ID_BUTTON1"

  // Creates `dialog` (parent, id) and its controls with the given ids.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, long text_id, long button_id);
  // Sizes the message field and the box to `text` (the box never below its
  // given client size, never above what the screen leaves).
  void fit(wxDialog* dialog, const wxString& text);
};
