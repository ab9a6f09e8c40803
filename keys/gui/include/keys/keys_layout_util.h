// Fonts and controls the key dialogs' layouts share.
#pragma once

#include <wx/button.h>
#include <wx/colour.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/layout_font.h"

namespace keys_layout {

using layout::sans;

// The space around every cell of the key list dialogs' grids.
inline constexpr int cell_border = 5;

// Creates `d` in `style` on `background` and hands back its grid of two
// columns, not yet set: the rows are the caller's.
inline wxFlexGridSizer* two_columns(wxDialog* d, wxWindow* parent, wxWindowID id, long style,
                                    const char* name, const wxColour& background, int rows = 0) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, name);
  d->SetBackgroundColour(background);
  return new wxFlexGridSizer(rows, 2, 0, 0);
}

inline wxButton* button(wxDialog* d, long id, const wxString& text, const char* name, int points,
                        const wxSize& size = wxDefaultSize) {
  auto* b = new wxButton(d, id, text, wxDefaultPosition, size, 0, wxDefaultValidator, name);
  b->SetFont(sans(points));
  return b;
}

inline wxStaticText* text(wxDialog* d, long id, const wxString& label, const char* name,
                          int points) {
  auto* t = new wxStaticText(d, id, label, wxDefaultPosition, wxDefaultSize, 0, name);
  t->SetFont(sans(points));
  return t;
}

// An empty single-choice list of `size` in the colour of the dialog's keys.
inline wxListBox* key_list(wxDialog* d, long id, const wxSize& size, long style, int points,
                           const wxColour& colour) {
  auto* l = new wxListBox(d, id, wxDefaultPosition, size, 0, nullptr, style, wxDefaultValidator,
                          "ID_LISTBOX1");
  l->SetFont(sans(points));
  l->SetForegroundColour(colour);
  return l;
}

// Gives the dialog its grid and the size the grid needs.
inline void fit(wxDialog* d, wxSizer* grid) {
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}

}  // namespace keys_layout
