/*
 * Creates the dialog window and fills a two-column grid with two buttons, two labels and a text
 * field. Cells fill row by row, so the order of the Add calls sets the positions. The dialog owns
 * the controls and the sizer; the layout keeps plain pointers that must not be deleted.
 */
#include "primitives/seedial_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
constexpr int cell_border = 5;
constexpr int cancel_w = 111, cancel_h = 30;
constexpr int develop_w = 110, develop_h = 34;
constexpr int text_w = 604, text_h = 23;
constexpr int cancel_points = 11;
constexpr int title_points = 12;
constexpr int hint_points = 10;
constexpr int develop_points = 8;
constexpr int text_points = 8;
const wxColour cancel_colour(246, 154, 154);
const wxColour develop_colour(245, 204, 243);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void seedial_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // Second step of two-step creation: the window must exist before it can parent the controls.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
  wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
  // wxALL puts the border on both sides, so the left column needs max(111, 110) + 2 * 5 = 121
  // pixels.
  const int flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

  cancel = new wxButton(d, ids.cancel, _("Cancel/Exit"), wxDefaultPosition,
                        wxSize(cancel_w, cancel_h), 0, wxDefaultValidator, "ID_BUTTON2");
  cancel->SetBackgroundColour(cancel_colour);
  cancel->SetFont(sans(cancel_points));
  grid->Add(cancel, 1, flags, cell_border);

  title = new wxStaticText(d, ids.title,
                           _("Develop/rejuvenate Random Generator with long Pass-sentence"),
                           wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1");
  title->SetFont(sans(title_points));
  grid->Add(title, 1, flags, cell_border);

  // Empty cell under the cancel button; without it the hint would move into the left column and
  // shift both later controls.
  grid->Add(-1, -1, 1, flags, cell_border);

  hint = new wxStaticText(d, ids.hint, _("No need to memorize, just type ;-)"),
                          wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT2");
  hint->SetFont(sans(hint_points));
  grid->Add(hint, 1, flags, cell_border);

  develop = new wxButton(d, ids.develop, _("Develop and exit"), wxDefaultPosition,
                         wxSize(develop_w, develop_h), 0, wxDefaultValidator, "ID_BUTTON1");
  develop->SetBackgroundColour(develop_colour);
  develop->SetFont(sans(develop_points));
  grid->Add(develop, 1, flags, cell_border);

  // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER.
  text = new wxTextCtrl(d, ids.text, _("Type something irregular into this field"),
                        wxDefaultPosition, wxSize(text_w, text_h), wxTE_PROCESS_ENTER,
                        wxDefaultValidator, "ID_TEXTCTRL1");
  text->SetFont(sans(text_points));
  grid->Add(text, 1, flags, cell_border);

  d->SetSizer(grid);
  grid->Fit(d);
  // Makes the fitted size the minimum as well.
  grid->SetSizeHints(d);
}
