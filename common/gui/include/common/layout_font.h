// The font the dialog layouts set on their controls: "Sans" (Swiss family)
// at the given points, and a setter that hands the control back so that a
// layout can create, style and keep a control in one expression.
#pragma once

#include <wx/font.h>

namespace layout {

inline wxFont sans(int points, bool bold = false) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Sans",
                wxFONTENCODING_DEFAULT);
}

template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}

}  // namespace layout
