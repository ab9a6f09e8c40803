// Fonts and controls the key dialogs' layouts share.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/font.h>

#include "common/layout_font.h"

namespace keys_layout {

using layout::sans;

inline wxButton* button(wxDialog* d, long id, const wxString& text, const char* name, int points,
                        const wxSize& size = wxDefaultSize) {
  auto* b = new wxButton(d, id, text, wxDefaultPosition, size, 0, wxDefaultValidator, name);
  b->SetFont(sans(points));
  return b;
}

}  // namespace keys_layout
