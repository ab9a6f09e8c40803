#include "common/text_fit_gui.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "common/text_fit.h"

namespace {
// The smallest screen the boxes are made for, and what a window manager's
// frame and a panel may take of it.
constexpr int smallest_screen_width = 1024;
constexpr int smallest_screen_height = 768;
constexpr int frame_width = 40;
constexpr int frame_height = 80;
// Around the text inside a multi-line field: the field's frame, the text
// view's margins and one spare character's room, so a line the toolkit
// measures a little wider than we do still fits.
constexpr int field_margin_width = 16;
constexpr int field_margin_height = 12;
}  // namespace

wxSize box_client_limit() {
  const wxRect area = wxDisplay(0u).GetClientArea();
  return wxSize(std::min(area.width, smallest_screen_width) - frame_width,
                std::min(area.height, smallest_screen_height) - frame_height);
}

wxSize fit_field_to_text(wxTextCtrl* field, const wxString& text, wxSize given, wxSize limit) {
  int line_height = 0;
  field->GetTextExtent("Xg", nullptr, &line_height);
  const int spare = field->GetCharWidth();
  const int scroll_bar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, field));
  const text_box_limits l{given.x,
                          given.y,
                          limit.x,
                          limit.y,
                          field_margin_width + spare + scroll_bar,
                          field_margin_height,
                          line_height};
  const text_box_size s = fit_text_box(
      text,
      l,
      [field](const wxString& piece) {
        int w = 0;
        field->GetTextExtent(piece, &w, nullptr);
        return w;
      });
  const wxSize size(s.width, s.height);
  field->SetMinSize(size);
  field->SetSize(size);
  return size;
}
