#include "ecrypt/cap_questn_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"
#include "common/layout_font.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int text_points = 9;
constexpr int legacy_points = 7;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
const wxSize key_size(314, 20);

using layout::styled;
}  // namespace

void cap_questn_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  abort = styled(new wxButton(d, ids.button1, _("Abort"), wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "ID_BUTTON1"),
                 text_points);
  abort->SetBackgroundColour(wxColour(247, 112, 112));
  grid->Add(abort, 1, centred, cell_border);
  hint = styled(new wxStaticText(d, ids.text1, _("Label"), wxDefaultPosition, wxDefaultSize, 0,
                                 "ID_STATICTEXT1"),
                text_points);
  grid->Add(hint, 1, centred, cell_border);
  capped = styled(new wxButton(d, ids.button2, _("Do Capped crypt"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON2"),
                  text_points);
  capped->SetBackgroundColour(wxColour(137, 228, 252));
  grid->Add(capped, 1, centred, cell_border);

  grid->Add(-1, -1, 1, centred, cell_border);
  key = styled(new wxTextCtrl(d, ids.field1, wxEmptyString, wxDefaultPosition, key_size,
                              wxTE_PROCESS_ENTER | wxTE_PASSWORD, wxDefaultValidator,
                              "ID_TEXTCTRL1"),
               text_points);
  key->SetBackgroundColour(wxColour(247, 169, 143));
  grid->Add(key, 1, centred, cell_border);
  grid->Add(-1, -1, 1, centred, cell_border);

  grid->Add(-1, -1, 1, centred, cell_border);
  grid->Add(-1, -1, 1, centred, cell_border);
  legacy = styled(new wxCheckBox(d, ids.check1, _("use legacy KDF"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "ID_CHECKBOX1"),
                  legacy_points);
  legacy->SetValue(false);
  grid->Add(legacy, 1, centred, cell_border);

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}
