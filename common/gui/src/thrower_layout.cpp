/*
 * Builds the message box as one column, the text above a centred Ok button, and sizes it to its
 * message. build creates the dialog at a given client size with its controls and sizer, all of
 * which fit relies on. fit lets the text field grow within the screen limit, then makes the box as
 * large as its content asks, but no smaller than the given size.
 */
#include "common/thrower_layout.h"

#include <algorithm>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/text_fit_gui.h"

namespace {
constexpr int client_width = 348;
constexpr int client_height = 265;
constexpr int text_width = 379;
constexpr int text_height = 207;
constexpr int cell_border = 5;
constexpr int text_points = 8;
constexpr int button_points = 11;
const wxColour text_colour(15, 48, 210);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void thrower_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, long text_id,
                           long button_id) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "id");
  d->SetClientSize(wxSize(client_width, client_height));
  d->Move(wxDefaultPosition);

  wxFlexGridSizer* grid = new wxFlexGridSizer(1, 0, 0);
  message = new wxTextCtrl(d, text_id, wxEmptyString, wxDefaultPosition,
                           wxSize(text_width, text_height),
                           wxTE_MULTILINE | wxTE_READONLY | wxVSCROLL,
                           wxDefaultValidator, "ID_TEXTCTRL1");
  message->SetForegroundColour(text_colour);
  message->SetFont(sans(text_points));
  grid->Add(message, 1, wxALL | wxALIGN_BOTTOM, cell_border);

  ok = new wxButton(d, button_id, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                    wxDefaultValidator, "ID_BUTTON1");
  // The focus starts on the button and not in the text, so the keyboard can answer at once.
  ok->SetFocus();
  ok->SetFont(sans(button_points));
  grid->Add(ok, 1, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM, cell_border);

  d->SetSizer(grid);
  d->Layout();
}

void thrower_layout::fit(wxDialog* d, const wxString& text) {
  // The given size is the least the box takes; a longer text widens it up
  // to what the screen leaves, then wraps and makes it taller.
  const wxSize limit = box_client_limit();
  // What the button's row takes from the height: a button 34 high needs 34 + 10 = 44, so a limit
  // of 688 leaves the text 688 - 44 - 10 = 634.
  const int button_height = ok->GetBestSize().y + 2 * cell_border;
  fit_field_to_text(message, text, wxSize(text_width, text_height),
                    wxSize(limit.x - 2 * cell_border, limit.y - button_height - 2 * cell_border));
  // CalcMin works from the minimum size just set on the field. For a short text the width is 379 +
  // 10 = 389, more than 348; the height, with a button 34 high, is 217 + 44 = 261, less than 265.
  // The client area becomes 389 x 265.
  const wxSize content = d->GetSizer()->CalcMin();
  d->SetClientSize(
      wxSize(std::max(client_width, content.x), std::max(client_height, content.y)));
  // Called explicitly because an unchanged client size brings no size event, while the field
  // inside may have a new size.
  d->Layout();
}
