// Fitting the shared boxes to their texts on the screen at hand.
//
// box_client_limit()   the largest client area a box may take: the
//                      display's work area, and never more than a
//                      1024 x 768 screen leaves beside a window frame.
// fit_field_to_text(field, text, given, limit)
//                      sizes the multi-line `field` (its text wraps) so
//                      that all of `text` shows in it at the field's font:
//                      at least `given`, at most `limit` (taller texts
//                      scroll). Sets the field's size and minimum size and
//                      returns the size. Main thread only.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxTextCtrl;

wxSize box_client_limit();
wxSize fit_field_to_text(wxTextCtrl* field, const wxString& text, wxSize given, wxSize limit);
