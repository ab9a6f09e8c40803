#include "ecrypt/deciph_dialog_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"
#include "common/layout_font.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int bottom = wxALL | wxALIGN_BOTTOM | wxALIGN_CENTER_HORIZONTAL;
constexpr int bottom_left = wxALL | wxALIGN_BOTTOM | wxALIGN_LEFT;

using layout::styled;
}  // namespace

void deciph_dialog_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  close = styled(new wxButton(d, ids.button3, _("Close/Exit"), wxDefaultPosition, wxDefaultSize,
                              0, wxDefaultValidator, "ID_BUTTON3"),
                 11);
  close->SetBackgroundColour(wxColour(245, 171, 171));
  grid->Add(close, 1, centred, cell_border);
  title = styled(new wxStaticText(d, ids.text1, _("Decipher VovuvuvIdaveDero"), wxDefaultPosition,
                                  wxSize(348, 25), wxALIGN_CENTRE, "ID_STATICTEXT1"),
                 14);
  grid->Add(title, 1, centred, cell_border);
  grid->Add(74, 20, 1, centred, cell_border);

  file_label = styled(new wxStaticText(d, ids.text2, _("File to\ndecipher"), wxDefaultPosition,
                                       wxDefaultSize, 0, "ID_STATICTEXT2"),
                      8);
  grid->Add(file_label, 1, right, cell_border);
  file = styled(new wxTextCtrl(d, ids.field1, wxEmptyString, wxDefaultPosition, wxSize(653, 23),
                               0, wxDefaultValidator, "ID_TEXTCTRL1"),
                7);
  grid->Add(file, 1, centred, cell_border);
  select_file = styled(new wxButton(d, ids.button1, _("Select File"), wxDefaultPosition,
                                    wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON1"),
                       8);
  grid->Add(select_file, 1, centred, cell_border);

  grid->Add(20, 27, 1, centred, cell_border);
  key_label = styled(new wxStaticText(d, ids.text3, _("Select Private Key"), wxDefaultPosition,
                                      wxDefaultSize, 0, "ID_STATICTEXT3"),
                     11);
  grid->Add(key_label, 1, bottom, cell_border);
  select_key = styled(new wxButton(d, ids.button2, _("Select\nprivKey\nfrom Store"),
                                   wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   "ID_BUTTON2"),
                      8);
  grid->Add(select_key, 1, bottom, cell_border);

  id_label = styled(new wxStaticText(d, ids.text5, _("Key ID"), wxDefaultPosition, wxDefaultSize,
                                     0, "ID_STATICTEXT5"),
                    8);
  grid->Add(id_label, 1, centred, cell_border);
  name_label = styled(new wxStaticText(d, ids.text6, _("Full Name"), wxDefaultPosition,
                                       wxDefaultSize, 0, "ID_STATICTEXT6"),
                      8);
  grid->Add(name_label, 1, centred, cell_border);
  domain_label = styled(new wxStaticText(d, ids.text4, _("Domain Name"), wxDefaultPosition,
                                         wxDefaultSize, 0, "ID_STATICTEXT4"),
                        8);
  grid->Add(domain_label, 1, centred, cell_border);

  key_id = styled(new wxTextCtrl(d, ids.field2, wxEmptyString, wxDefaultPosition, wxSize(131, 26),
                                 0, wxDefaultValidator, "ID_TEXTCTRL2"),
                  8);
  grid->Add(key_id, 1, centred, cell_border);
  holder = styled(new wxTextCtrl(d, ids.field3, wxEmptyString, wxDefaultPosition, wxSize(445, 26),
                                 0, wxDefaultValidator, "ID_TEXTCTRL3"),
                  8);
  grid->Add(holder, 1, centred, cell_border);
  domain = styled(new wxTextCtrl(d, ids.field4, _("domnam"), wxDefaultPosition, wxSize(136, 23),
                                 0, wxDefaultValidator, "ID_TEXTCTRL4"),
                  7);
  grid->Add(domain, 1, centred, cell_border);

  no_splice = styled(new wxCheckBox(d, ids.check1, _("enforce decipher only\nno automatic splicing"),
                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    "ID_CHECKBOX1"),
                     7);
  no_splice->SetValue(false);
  grid->Add(no_splice, 1, bottom_left, cell_border);
  decipher = styled(new wxButton(d, ids.button4, _("Do Decipher"), wxDefaultPosition,
                                 wxSize(212, 44), 0, wxDefaultValidator, "ID_BUTTON4"),
                    11);
  decipher->SetBackgroundColour(wxColour(156, 179, 242));
  grid->Add(decipher, 1, centred, cell_border);
  grid->Add(-1, -1, 1, centred, cell_border);

  key_id->Disable();
  holder->Disable();
  domain->Disable();

  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}
