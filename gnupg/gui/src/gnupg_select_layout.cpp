/*
 * Lays the version choice out as a two-column grid, filled in the order of the Add calls: heading
 * and choice in the first row, OK and Cancel in the second.
 */
#include "gnupg/gnupg_select_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
constexpr int columns = 2;
constexpr int cell_border = 5;
constexpr int label_points = 11;
constexpr int choice_points = 10;
constexpr int cell = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
const wxSize choice_size(346, 32);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void gnupg_select_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                const wxSize& size, const ids& ids) {
  // Second half of a two-step creation: the window exists only from here on, so no control can be
  // made before this line.
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  heading = new wxStaticText(d, ids.text1, _("Select GnuPG"), wxDefaultPosition, wxDefaultSize, 0,
                             "ID_STATICTEXT1");
  heading->SetFont(sans(label_points));
  grid->Add(heading, 1, cell, cell_border);

  choice = new wxChoice(d, ids.choice1, wxDefaultPosition, choice_size, 0, nullptr, 0,
                        wxDefaultValidator, "ID_CHOICE1");
  // The append order fixes the indexes 0, 1 and 2. The dialog later relabels and selects by index,
  // so the order must agree with the entry constants of the logic.
  choice->Append(_("disable GnuPG"));
  choice->Append(_("gpg"));
  choice->Append(_("gpg2"));
  choice->SetSelection(0);
  choice->SetFont(sans(choice_points));
  grid->Add(choice, 1, cell, cell_border);

  ok = new wxButton(d, ids.button1, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                    wxDefaultValidator, "ID_BUTTON1");
  ok->SetFont(sans(label_points));
  grid->Add(ok, 1, cell, cell_border);

  cancel = new wxButton(d, ids.button2, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "ID_BUTTON2");
  cancel->SetFont(sans(label_points));
  grid->Add(cancel, 1, cell, cell_border);

  d->SetSizer(grid);
  // Fit shrinks or grows the dialog to its controls, whatever size was passed in; SetSizeHints
  // then makes that the smallest size.
  grid->Fit(d);
  grid->SetSizeHints(d);
}
