/*
 * Builds the window of the timestamp creation dialog: file and timing rows at the top, then
 * client, comment and key rows, with the stamping button near the bottom. Cells are filled in the
 * order of the Add calls, three to a row, so 30 items give ten rows, and adding or removing one
 * shifts all that follow. Initial texts are placeholders that the dialog class can replace once
 * build has returned.
 */
#include "signing/timstamp_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/layout_font.h"
#include "signing/signing_layout_util.h"
#include "signing/timstamp_logic.h"

namespace {
constexpr int columns = 3;
constexpr int border = 5;
using namespace signing_layout;
// Each value joins the sides that get the border with the position inside the cell. With wxALL and
// a border of 5, the 102 by 23 current domain box takes up 112 by 33 pixels. wxALIGN_LEFT and
// wxALIGN_TOP are zero, so left_top equals wxALL.
constexpr int right_bottom = wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM;
constexpr int left_bottom = wxALL | wxALIGN_LEFT | wxALIGN_BOTTOM;
constexpr int left_top = wxALL | wxALIGN_LEFT | wxALIGN_TOP;

const wxColour exit_back(244, 176, 176);
const wxColour key_button_back(254, 190, 190);
const wxColour key_id_back(249, 192, 192);
const wxColour holder_back(247, 190, 190);
const wxColour stamp_back(167, 208, 247);
const wxColour timing_text(17, 16, 119);
const wxColour timing_back(225, 240, 249);
const wxColour key_label_text(185, 17, 17);

using layout::sans;
using layout::styled;

// wxALIGN_RIGHT as a style lines up the text inside the label, which shows in a two-line text such
// as "Timing_info\nand comment:". The place of the label in its cell comes from the flag given to
// Add.
wxStaticText* label(wxDialog* d, long id, const char* text, const char* name, int style = 0) {
  return new wxStaticText(d, id, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, style,
                          name);
}

// Takes the text as it is, without a translation lookup, so "anonymous" stays the same in every
// language.
wxTextCtrl* field(wxDialog* d, long id, const wxString& text, const wxSize& size, long style,
                  const char* name) {
  return new wxTextCtrl(d, id, text, wxDefaultPosition, size, style, wxDefaultValidator, name);
}
}  // namespace

void timstamp_layout::build(wxDialog* d, wxWindow* parent, const ids& ids) {
  d->Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxDEFAULT_DIALOG_STYLE, "id");
  // No column is made growable, so each is as wide as its widest item. The proportion of 1 passed
  // to Add has no effect in this kind of sizer.
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  exit = styled(button(d, ids.button1, "Cancel/Exit", "ID_BUTTON1"), 11);
  exit->SetBackgroundColour(exit_back);
  grid->Add(exit, 1, centred, border);
  heading = styled(label(d, ids.text1, "Make Timestamp for File", "ID_STATICTEXT1"), 14);
  grid->Add(heading, 1, centred, border);
  grid->Add(20, 14, 1, centred, border);

  file_label = styled(label(d, ids.text2, "File to stamp:", "ID_STATICTEXT2", wxALIGN_RIGHT), 8);
  grid->Add(file_label, 1, right, border);
  stampee = styled(field(d, ids.stampee, "-", wxSize(654, 23), 0, "ID_STAMPEE_CTRL"), 7);
  grid->Add(stampee, 1, centred, border);
  select_file = styled(button(d, ids.button3, "Select File to Stamp", "ID_BUTTON3"), 8);
  grid->Add(select_file, 1, centred, border);

  target_label =
      styled(label(d, ids.text5, "Time Stamp File:", "ID_STATICTEXT5", wxALIGN_RIGHT), 8);
  grid->Add(target_label, 1, right, border);
  target = styled(field(d, ids.target, "-", wxSize(657, 23), 0, "ID_TIM_SIG_FIL_CTRL"), 7);
  grid->Add(target, 1, centred, border);
  // Fills the third cell of the target row, which has no button. Without it the timing label would
  // end up there.
  grid->Add(-1, -1, 1, centred, border);

  timing_label =
      styled(label(d, ids.text3, "Timing_info\nand comment:", "ID_STATICTEXT3", wxALIGN_RIGHT), 8);
  grid->Add(timing_label, 1, right_top, border);
  timing = styled(
      field(d, ids.timing, "-", wxSize(661, 74), wxTE_MULTILINE | wxTE_READONLY, "ID_TIM_INF_CTRL"),
      8);
  timing->SetForegroundColour(timing_text);
  timing->SetBackgroundColour(timing_back);
  grid->Add(timing, 1, left, border);
  refresh = styled(button(d, ids.button4, "Refresh", "ID_BUTTON4"), 8);
  grid->Add(refresh, 1, centred, border);

  client_label = styled(label(d, ids.text10, "Client Name:", "ID_STATICTEXT10", wxALIGN_RIGHT), 8);
  grid->Add(client_label, 1, right, border);
  client = styled(field(d, ids.client, "anonymous", wxSize(658, 23), 0, "ID_CLI_NAM"), 8);
  grid->Add(client, 1, centred, border);
  // Belongs to the zone box directly below it, which is added three calls later. Bottom alignment
  // here and top alignment there keep the pair close together.
  zone_label = styled(label(d, ids.text4, "Time Zone", "ID_STATICTEXT4"), 8);
  grid->Add(zone_label, 1, centre_bottom, border);

  comment_label = styled(label(d, ids.text11, "comment:", "ID_STATICTEXT11", wxALIGN_RIGHT), 8);
  grid->Add(comment_label, 1, right, border);
  comment = styled(field(d, ids.comment, "-", wxSize(657, 23), 0, "ID_COMM_CTRL"), 8);
  grid->Add(comment, 1, centred, border);
  zone = styled(field(d, ids.zone, wxEmptyString, wxDefaultSize, 0, "ID_TEXTCTRL3"), 8);
  grid->Add(zone, 1, centre_top, border);

  key_label =
      styled(label(d, ids.text6, "use this (private) \nstamper key:", "ID_STATICTEXT6"), 11);
  key_label->SetForegroundColour(key_label_text);
  grid->Add(key_label, 1, centred, border);
  select_key = styled(button(d, ids.button5, "Select Private Key", "ID_BUTTON5"), 8);
  select_key->SetBackgroundColour(key_button_back);
  grid->Add(select_key, 1, left, border);
  hash_label = styled(label(d, ids.text9, "Select Hash Algorithm", "ID_STATICTEXT9"), 8);
  grid->Add(hash_label, 1, centre_bottom, border);

  key_id = styled(field(d, ids.key_id, wxEmptyString, wxSize(125, 23), 0, "ID_KYID_CTRL"), 8);
  key_id->SetBackgroundColour(key_id_back);
  grid->Add(key_id, 1, right, border);
  key_holder =
      styled(field(d, ids.key_holder, wxEmptyString, wxSize(367, 23), 0, "ID_KYFULLNAM_CTRL"), 8);
  key_holder->SetBackgroundColour(holder_back);
  grid->Add(key_holder, 1, left, border);
  // Starts with no entries and no selection; the rows come from the loop below.
  hash = styled(new wxChoice(d, ids.choice1, wxDefaultPosition, wxSize(121, 29), 0, nullptr, 0,
                             wxDefaultValidator, "ID_CHOICE1"),
                7);
  // Entries are appended in table order and the list is not sorted, so a selection index is also
  // the row in kStampHashChoice. Translating a label does not disturb this, but reordering the
  // table changes what an index means.
  for (const stamp_hash_choice& c : kStampHashChoice) hash->Append(wxGetTranslation(c.label));
  grid->Add(hash, 1, centre_top, border);

  // The last two rows place the key domain on the left and the current domain on the right. Their
  // alignments pull both pairs towards the middle column, where the stamping button stands.
  key_domain_label = styled(label(d, ids.text7, "Key Domain", "ID_STATICTEXT7"), 7);
  grid->Add(key_domain_label, 1, right_bottom, border);
  stamp = styled(button(d, ids.button2, "Do Stamping", "ID_BUTTON2", wxSize(155, 31)), 11);
  stamp->SetBackgroundColour(stamp_back);
  grid->Add(stamp, 1, centred, border);
  cur_domain_label = styled(label(d, ids.text8, "Current Domain", "ID_STATICTEXT8"), 7);
  grid->Add(cur_domain_label, 1, left_bottom, border);

  key_domain = styled(
      field(d, ids.key_domain, wxEmptyString, wxSize(99, 23), wxTE_READONLY, "ID_TEXTCTRL1"), 6);
  grid->Add(key_domain, 1, right_top, border);
  // Keeps the middle cell under the button occupied, so that cur_domain lands beneath its own
  // label in the third column.
  grid->Add(20, 11, 1, centred, border);
  cur_domain = styled(
      field(d, ids.cur_domain, wxEmptyString, wxSize(102, 23), wxTE_READONLY, "ID_TEXTCTRL2"), 6);
  grid->Add(cur_domain, 1, left_top, border);

  d->SetSizer(grid);
  grid->Fit(d);
  // Makes the fitted size the minimum, so the window cannot become too small for its controls.
  grid->SetSizeHints(d);
}
