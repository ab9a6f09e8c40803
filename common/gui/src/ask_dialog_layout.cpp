/*
 * Lays the question out in a grid of two columns: the text and Ok in the first row, an empty cell
 * and No in the second. build has to run first, since it creates the controls and hands the sizer
 * to the dialog. fit then lets the question field grow with its text, within the screen limit, and
 * fits the dialog around it again.
 */
#include "common/ask_dialog_layout.h"

#include <algorithm>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/text_fit_gui.h"

namespace {
constexpr int text_width = 277;
constexpr int text_height = 113;
constexpr int cell_border = 5;
constexpr int text_points = 8;
constexpr int button_points = 11;
constexpr int cell_flags = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}
}  // namespace

void ask_dialog_layout::build(wxDialog* d, wxWindow* parent, long text_id, long ok_id,
                              long no_id) {
  d->Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP, "wxID_ANY");

  wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
  question = new wxTextCtrl(d, text_id, wxEmptyString, wxDefaultPosition,
                            wxSize(text_width, text_height), wxTE_MULTILINE | wxTE_READONLY,
                            wxDefaultValidator, "ID_TEXTCTRL1");
  question->SetFont(sans(text_points));
  grid->Add(question, 1, cell_flags, cell_border);

  ok = new wxButton(d, ok_id, _("Ok"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                    "ID_OK");
  ok->SetFont(sans(button_points));
  grid->Add(ok, 1, cell_flags, cell_border);

  // Fills the first cell of the second row, so that No lands under Ok and not under the text.
  grid->Add(-1, -1, 1, cell_flags, cell_border);

  no = new wxButton(d, no_id, _("No"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                    "ID_CANCEL");
  no->SetFont(sans(button_points));
  grid->Add(no, 1, cell_flags, cell_border);
  // No default button: an Enter meant for a box that had already closed
  // itself must not answer Ok (delete, overwrite); it lands on "No".
  no->SetFocus();

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}

void ask_dialog_layout::fit(wxDialog* d, const wxString& text) {
  const wxSize limit = box_client_limit();
  // Both buttons share the second column, so the wider one sets its width.
  const int button_width = std::max(ok->GetBestSize().x, no->GetBestSize().x);
  // The four borders in the width are the left and right ones of both columns. With a limit 984
  // wide and buttons 80 wide, the text may take 984 - 80 - 20 = 884.
  fit_field_to_text(question, text, wxSize(text_width, text_height),
                    wxSize(limit.x - button_width - 4 * cell_border, limit.y - 2 * cell_border));
  d->GetSizer()->Fit(d);
  // Renews the minimum size that build took from the field at its given size.
  d->GetSizer()->SetSizeHints(d);
}
