/*
 * Creates the controls of the file-hashing dialog and places them in a grid of three columns and
 * four rows, filled from left to right in the order of the Add calls. The dialog has a fixed
 * client size, and the grid is laid out to fit it rather than the other way round. Handlers are
 * bound by the caller through the ids passed in. The dialog owns the controls and the sizer; the
 * layout's members only point to them.
 */
#include "symmetric/makehash_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"
#include "symmetric/makehash_logic.h"

namespace {
constexpr int columns = 3;
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
const wxSize client_size(873, 417);
const wxSize file_size(549, 23);
const wxSize note_size(368, 32);
const wxSize result_size(542, 249);
const wxSize choice_size(169, 22);
const wxColour exit_back(243, 206, 206);
const wxColour make_back(203, 213, 242);

wxFont sans(int points) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                "Sans", wxFONTENCODING_DEFAULT);
}

// Returns the same pointer with its own type, so a control can be created, given its font and
// stored in one statement.
template <typename W>
W* styled(W* w, int points) {
  w->SetFont(sans(points));
  return w;
}
}  // namespace

// Calls Create() itself, so d must not have been created before.
void makehash_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);
  // Width left over goes to the first column. If the file field (549 + 10) and the choice (169 +
  // 10) are the widest cells of their columns, 873 - 559 - 179 leaves 135 pixels for it. No row is
  // growable, so spare height stays empty at the bottom.
  grid->AddGrowableCol(0);

  exit = styled(new wxButton(d, ids.button2, _("Exit/Cancel"), wxDefaultPosition, wxDefaultSize,
                             0, wxDefaultValidator, "ID_BUTTON2"),
                11);
  exit->SetBackgroundColour(exit_back);
  grid->Add(exit, 1, centred, cell_border);
  heading = styled(new wxStaticText(d, ids.text1, _("Calculate Hash Value and write it to File"),
                                    wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT1"),
                   14);
  grid->Add(heading, 1, centred, cell_border);
  make = styled(new wxButton(d, ids.button3, _("Make Hash"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "ID_BUTTON3"),
                11);
  make->SetBackgroundColour(make_back);
  grid->Add(make, 1, centred, cell_border);

  // Two alignments are at work: wxALIGN_RIGHT in the style aligns the text inside the label, while
  // the sizer flag places the label within its cell.
  file_label = styled(new wxStaticText(d, ids.text2, _("File to Hash:"), wxDefaultPosition,
                                       wxDefaultSize, wxALIGN_RIGHT, "ID_STATICTEXT2"),
                      8);
  grid->Add(file_label, 1, right, cell_border);
  // The "-" is the same placeholder that makehash_fields starts with.
  file = styled(new wxTextCtrl(d, ids.field1, "-", wxDefaultPosition, file_size, 0,
                               wxDefaultValidator, "ID_TEXTCTRL1"),
                7);
  grid->Add(file, 1, centred, cell_border);
  select = styled(new wxButton(d, ids.button1, _("Select File"), wxDefaultPosition,
                               wxDefaultSize, 0, wxDefaultValidator, "ID_BUTTON1"),
                  11);
  grid->Add(select, 1, centred, cell_border);

  // An empty item that keeps the first cell of the third row, so that the note lands under the
  // file field.
  grid->Add(-1, -1, 1, centred, cell_border);
  note = styled(new wxStaticText(d, ids.text3,
                                 _("File containing Hash has same name,\nlies in same directory "
                                   "and has hash as text in hex"),
                                 wxDefaultPosition, note_size, 0, "ID_STATICTEXT3"),
                8);
  grid->Add(note, 1, centred, cell_border);
  choice_label = styled(new wxStaticText(d, ids.text4, _("Select Hash Algorithm"),
                                         wxDefaultPosition, wxDefaultSize, 0, "ID_STATICTEXT4"),
                        8);
  grid->Add(choice_label, 1, centred, cell_border);

  result_label = styled(new wxStaticText(d, ids.text5, _("Hash Value:"), wxDefaultPosition,
                                         wxDefaultSize, wxALIGN_RIGHT, "ID_STATICTEXT5"),
                        8);
  grid->Add(result_label, 1, right, cell_border);
  // Not read-only, so the user can edit the text, but makehash only writes to this control and
  // never reads it back.
  result = styled(new wxTextCtrl(d, ids.field2, "-", wxDefaultPosition, result_size,
                                 wxTE_MULTILINE, wxDefaultValidator, "ID_TEXTCTRL2"),
                  8);
  grid->Add(result, 1, centred, cell_border);
  hash = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, choice_size, 0, nullptr, 0,
                             wxDefaultValidator, "ID_CHOICE1"),
                8);
  // The position of an entry is the row number that make_hash later receives as fields.choice, so
  // the order must stay that of hash_rows(). The caller makes the first selection.
  for (int i = 0; i < makehash_format::rows; ++i)
    hash->Append(wxGetTranslation(hash_rows()[i].entry));
  grid->Add(hash, 1, centred, cell_border);

  d->SetSizer(grid);
  // The size is imposed on the dialog instead of being computed by Fit(), so Layout() is called
  // explicitly to spread the grid over it.
  d->SetClientSize(client_size);
  d->Layout();
  fit_controls_to_content(d);
}
