// Controls sized to their content under the theme at hand.
//
// fit_controls_to_content(top)
//   A layout gives its controls designed sizes; under another theme a
//   control's natural size may exceed them (a spin box's buttons, a
//   choice's longest entry, a label in a larger font) and the toolkit then
//   cuts it. Each direct control of `top` smaller than its best size in
//   either direction gets that size as its minimum (and size); sizes large
//   enough stay as designed. Multi-line fields and lists scroll and keep
//   their sizes. The window then grows, never shrinks, to what its sizer
//   needs. Main thread only; call once the layout is built.
// too_small_controls(top)
//   The window names of the controls narrower than their best size, or (but
//   for one-line fields, whose best height follows the text they hold, a
//   second line included) lower: what the tests check.
#pragma once

#include <algorithm>
#include <vector>

#include <wx/control.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/window.h>

namespace fit_detail {

inline bool scrolls(wxWindow* w) {
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) return t->IsMultiLine();
  return dynamic_cast<wxListBox*>(w) != nullptr;
}

inline bool sized_by_content(wxWindow* w) {
  return !w->IsTopLevel() && dynamic_cast<wxControl*>(w) != nullptr && !scrolls(w);
}

}  // namespace fit_detail

inline std::vector<wxString> too_small_controls(wxWindow* top) {
  std::vector<wxString> names;
  for (wxWindow* c : top->GetChildren()) {
    if (!fit_detail::sized_by_content(c)) continue;
    const wxSize size = c->GetSize(), best = c->GetBestSize();
    const bool field = dynamic_cast<wxTextCtrl*>(c) != nullptr;
    if (size.x < best.x || (!field && size.y < best.y)) names.push_back(c->GetName());
  }
  return names;
}

inline void fit_controls_to_content(wxWindow* top) {
  bool grown = false;
  for (wxWindow* c : top->GetChildren()) {
    if (!fit_detail::sized_by_content(c)) continue;
    const wxSize size = c->GetSize(), best = c->GetBestSize();
    if (size.x >= best.x && size.y >= best.y) continue;
    const wxSize wanted(std::max(size.x, best.x), std::max(size.y, best.y));
    c->SetMinSize(wanted);
    c->SetSize(wanted);
    grown = true;
  }
  wxSizer* sizer = top->GetSizer();
  if (!grown || sizer == nullptr) return;
  const wxSize needed = sizer->ComputeFittingWindowSize(top);
  top->SetMinSize(needed);
  const wxSize now = top->GetSize();
  if (now.x < needed.x || now.y < needed.y)
    top->SetSize(wxSize(std::max(now.x, needed.x), std::max(now.y, needed.y)));
  top->Layout();
}
