/*
 * Arranges the input in a grid of two columns and four rows: Cancel on top, then the prompt, then
 * the label beside the answer field, and OK below the answer. build creates the dialog, its
 * controls and the sizer but does not fit them. fit relies on all of these; it resizes only the
 * prompt field and then fits the dialog around the result.
 */
#include "common/ask_input_layout.h"

#include <algorithm>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/text_fit_gui.h"

namespace {
constexpr int prompt_width = 494;
constexpr int answer_width = 493;
constexpr int field_height = 22;
constexpr int spacer_width = 19;
constexpr int spacer_height = 20;
constexpr int cell_border = 5;
constexpr int field_points = 8;
constexpr int button_points = 11;
const wxColour cancel_colour(246, 208, 208);
const wxColour ok_colour(186, 242, 204);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void ask_input_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids,
                             bool masked) {
  d->Create(parent, id, _("Answer in 90 seconds"), wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");

  wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);

  cancel = new wxButton(d, ids.cancel, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0,
                        wxDefaultValidator, "ID_BUTTON1");
  cancel->SetBackgroundColour(cancel_colour);
  cancel->SetFont(sans(button_points));
  grid->Add(cancel, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  // This empty cell ends the first row and the next one begins the second, which puts the prompt
  // in the same column as the answer.
  grid->Add(-1, -1, 1, wxALL | wxALIGN_BOTTOM, cell_border);

  grid->Add(-1, -1, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  prompt = new wxTextCtrl(d, ids.prompt, wxEmptyString, wxDefaultPosition,
                          wxSize(prompt_width, field_height), wxTE_MULTILINE,
                          wxDefaultValidator, "ID_TEXTCTRL1");
  // A disabled field takes no focus and no typing, while SetValue from the program still works.
  prompt->Disable();
  prompt->SetFont(sans(field_points));
  grid->Add(prompt, 1, wxALL | wxALIGN_BOTTOM, cell_border);

  label = new wxStaticText(d, ids.label, _("Input:"), wxDefaultPosition, wxDefaultSize, 0,
                           "ID_STATICTEXT2");
  label->SetFont(sans(button_points));
  grid->Add(label, 1, wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM, cell_border);
  // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and the dialog's handler
  // for Enter would not run.
  answer = new wxTextCtrl(d, ids.answer, wxEmptyString, wxDefaultPosition,
                          wxSize(answer_width, field_height),
                          wxTE_PROCESS_ENTER | (masked ? wxTE_PASSWORD : 0),
                          wxDefaultValidator, "ID_TEXTCTRL2");
  answer->SetFocus();
  answer->SetFont(sans(field_points));
  grid->Add(answer, 1, wxALL | wxALIGN_BOTTOM, cell_border);

  // Unlike the empty cells above, this one has a size of its own; fit counts it in both the column
  // width and the row height.
  grid->Add(spacer_width, spacer_height, 1, wxALL | wxALIGN_BOTTOM, cell_border);
  ok = new wxButton(d, ids.ok, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                    "ID_BUTTON2");
  ok->SetBackgroundColour(ok_colour);
  ok->SetFont(sans(button_points));
  grid->Add(ok, 1, wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM, cell_border);

  d->SetSizer(grid);
}

void ask_input_layout::fit(wxDialog* d, const wxString& prompt_text) {
  const wxSize limit = box_client_limit();
  // The first column is as wide as its widest cell plus two borders: with Cancel at 80 and the
  // label at 50, 80 + 10 = 90.
  const int left_column =
      std::max({cancel->GetBestSize().x, label->GetBestSize().x, spacer_width}) + 2 * cell_border;
  // The height of the three rows without the prompt, and the upper and lower borders of all four
  // rows. With 34 for Cancel, 30 for the answer and 34 for OK this is 98 + 40 = 138, so a limit of
  // 688 leaves the prompt 550.
  const int other_rows = cancel->GetBestSize().y + answer->GetBestSize().y +
                         std::max(ok->GetBestSize().y, spacer_height) + 8 * cell_border;
  // The borders of the second column come off the width here; the prompt's upper and lower ones
  // are already in other_rows.
  fit_field_to_text(prompt, prompt_text, wxSize(prompt_width, field_height),
                    wxSize(limit.x - left_column - 2 * cell_border, limit.y - other_rows));
  d->GetSizer()->Fit(d);
  d->GetSizer()->SetSizeHints(d);
}
