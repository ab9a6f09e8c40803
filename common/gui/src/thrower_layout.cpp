#include "common/thrower_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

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
  // A fixed box: it is not fitted to its contents.
  d->SetClientSize(wxSize(client_width, client_height));
  d->Move(wxDefaultPosition);

  wxFlexGridSizer* grid = new wxFlexGridSizer(1, 0, 0);
  message = new wxTextCtrl(d, text_id, wxEmptyString, wxDefaultPosition,
                           wxSize(text_width, text_height),
                           wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxVSCROLL,
                           wxDefaultValidator, "ID_TEXTCTRL1");
  message->SetForegroundColour(text_colour);
  message->SetFont(sans(text_points));
  grid->Add(message, 1, wxALL | wxALIGN_BOTTOM, cell_border);

  ok = new wxButton(d, button_id, _("Ok"), wxDefaultPosition, wxDefaultSize, 0,
                    wxDefaultValidator, "ID_BUTTON1");
  ok->SetFocus();
  ok->SetFont(sans(button_points));
  grid->Add(ok, 1, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM, cell_border);

  d->SetSizer(grid);
  d->Layout();
}
