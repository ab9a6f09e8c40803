// Cell flags and controls the timestamp dialogs' layouts share.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace signing_layout {

// Cell flags of the three-column grids (every cell keeps its border).
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int right_top = wxALL | wxALIGN_RIGHT | wxALIGN_TOP;
constexpr int left = wxALL | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
constexpr int centre_bottom = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int centre_top = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP;

// A button with the translated text, no style and the window name.
inline wxButton* button(wxDialog* d, long id, const char* text, const char* name,
                        const wxSize& size = wxDefaultSize) {
  return new wxButton(d, id, wxGetTranslation(text), wxDefaultPosition, size, 0, wxDefaultValidator,
                      name);
}

}  // namespace signing_layout
