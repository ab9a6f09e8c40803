/*
 * Creates the controls of the timestamp verification dialog and arranges them, leaving event
 * handling to other code. A single call to build creates the window, then its children, and
 * finally fits the window around them. The sizer fills its three columns from left to right and
 * row by row, so the order of the Add calls is the layout: 24 cells give eight rows. Every control
 * is stored in a member of the layout object, through which its text can be read or set
 * afterwards.
 */
#include "signing/time_verify_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/layout_font.h"
#include "signing/signing_layout_util.h"

namespace {
constexpr int columns = 3;
constexpr int border = 5;
using namespace signing_layout;

// Plain RGB values can be constructed during static initialisation. Stock colours such as *wxBLACK
// are read inside build instead, when the toolkit is already running.
const wxColour exit_back(244, 176, 176);
const wxColour timing_back(220, 213, 213);
const wxColour key_button_back(211, 243, 203);
const wxColour key_label_text(18, 174, 11);
const wxColour key_id_back(216, 250, 214);
const wxColour holder_back(201, 242, 201);
const wxColour verify_back(167, 208, 247);
const wxColour result_text(20, 12, 12);
const wxColour result_back(221, 223, 234);

using layout::sans;
using layout::styled;

wxStaticText* label(wxDialog* d, long id, const char* text, const char* name,
                    const wxSize& size = wxDefaultSize) {
  return new wxStaticText(d, id, wxGetTranslation(text), wxDefaultPosition, size, 0, name);
}

// Style 0 gives an editable single-line box. The initial text goes through the translation lookup
// too, so a placeholder such as "empty yet" may appear in another language.
wxTextCtrl* field(wxDialog* d, long id, const char* text, const wxSize& size, long style,
                  const char* name) {
  return new wxTextCtrl(d, id, wxGetTranslation(text), wxDefaultPosition, size, style,
                        wxDefaultValidator, name);
}
}  // namespace

void time_verify_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  // The window has to exist before the controls below can name it as their parent. It destroys
  // them along with itself, so the members must not be deleted separately.
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  exit = styled(button(d, ids.button1, "Cancel/Exit", "ID_BUTTON1"), 10);
  exit->SetBackgroundColour(exit_back);
  grid->Add(exit, 1, centred, border);
  heading = styled(label(d, ids.text1, "Verify Timestamp for File", "ID_STATICTEXT1"), 14);
  grid->Add(heading, 1, centred, border);
  grid->Add(20, 20, 1, centred, border);

  file_label = styled(label(d, ids.text2, "Stamped File:", "ID_STATICTEXT2"), 10);
  grid->Add(file_label, 1, right, border);
  stampee = styled(field(d, ids.stampee, "-", wxSize(654, 23), 0, "ID_STAMPEE_CTRL"), 8);
  grid->Add(stampee, 1, centred, border);
  select_file = styled(button(d, ids.button3, "Select File to Date", "ID_BUTTON3"), 8);
  grid->Add(select_file, 1, centred, border);

  target_label = styled(label(d, ids.text5, "Timestamp File:", "ID_STATICTEXT5"), 10);
  grid->Add(target_label, 1, right, border);
  target = styled(field(d, ids.target, "-", wxSize(657, 23), 0, "ID_TIM_SIG_FIL_CTRL"), 8);
  grid->Add(target, 1, centred, border);
  // Sits above its field, not beside it: this is the third cell of row three, and claimed, added
  // three calls later, is the third cell of row four. The two domain labels below are paired with
  // their fields in the same way.
  claimed_label =
      styled(label(d, ids.text4, "Claimed \nSigner Name:", "ID_STATICTEXT4", wxSize(106, 30)), 9);
  grid->Add(claimed_label, 1, centre_bottom, border);

  timing_label = styled(label(d, ids.text3, "Timing_info:", "ID_STATICTEXT3"), 11);
  grid->Add(timing_label, 1, right_top, border);
  timing = styled(field(d, ids.timing, "empty yet", wxSize(683, 129),
                        wxTE_MULTILINE | wxTE_READONLY, "ID_TIM_INF_CTRL"),
                  8);
  timing->SetForegroundColour(*wxBLACK);
  timing->SetBackgroundColour(timing_back);
  grid->Add(timing, 1, centred, border);
  claimed = styled(field(d, ids.claimed, "-", wxSize(139, 23), 0, "ID_TEXTCTRL3"), 8);
  grid->Add(claimed, 1, centre_top, border);

  select_key = styled(button(d, ids.button5, "Select Public\n Signer Key", "ID_BUTTON5"), 11);
  select_key->SetBackgroundColour(key_button_back);
  grid->Add(select_key, 1, centred, border);
  key_label = styled(label(d, ids.text6, "test against this public key:", "ID_STATICTEXT6"), 11);
  key_label->SetForegroundColour(key_label_text);
  grid->Add(key_label, 1, left, border);
  key_domain_label = styled(label(d, ids.text7, "Key Domain", "ID_STATICTEXT7"), 8);
  grid->Add(key_domain_label, 1, centre_bottom, border);

  key_id = styled(field(d, ids.key_id, "-", wxSize(110, 23), 0, "ID_KYID_CTRL"), 8);
  key_id->SetBackgroundColour(key_id_back);
  grid->Add(key_id, 1, centred, border);
  key_holder = styled(field(d, ids.key_holder, "-", wxSize(364, 23), 0, "ID_KYFULLNAM_CTRL"), 8);
  key_holder->SetBackgroundColour(holder_back);
  grid->Add(key_holder, 1, left, border);
  key_domain =
      styled(field(d, ids.key_domain, "-", wxSize(119, 22), wxTE_READONLY, "ID_TEXTCTRL1"), 7);
  key_domain->SetForegroundColour(*wxBLACK);
  key_domain->SetBackgroundColour(*wxWHITE);
  grid->Add(key_domain, 1, centre_top, border);

  // An empty item that occupies the left cell. Without it verify would move into the left column
  // and each later control would slip by one cell.
  grid->Add(-1, -1, 1, centred, border);
  verify = styled(button(d, ids.button2, "Verify Stamping", "ID_BUTTON2", wxSize(144, 36)), 10);
  verify->SetBackgroundColour(verify_back);
  grid->Add(verify, 1, centred, border);
  cur_domain_label = styled(label(d, ids.text8, "Current Domain", "ID_STATICTEXT8"), 8);
  grid->Add(cur_domain_label, 1, centre_bottom, border);

  result_label = styled(label(d, ids.text9, "Test Result:", "ID_STATICTEXT9"), 11);
  grid->Add(result_label, 1, left, border);
  result = styled(
      field(d, ids.result, "not evaluated yet", wxSize(658, 34), wxTE_READONLY, "ID_EVALCTRL"), 16);
  result->SetForegroundColour(result_text);
  result->SetBackgroundColour(result_back);
  grid->Add(result, 1, centred, border);
  cur_domain =
      styled(field(d, ids.cur_domain, "-", wxSize(119, 21), wxTE_READONLY, "ID_TEXTCTRL2"), 7);
  cur_domain->SetForegroundColour(*wxBLACK);
  cur_domain->SetBackgroundColour(*wxWHITE);
  grid->Add(cur_domain, 1, centre_top, border);

  // The dialog takes ownership of the sizer here. Fitting comes last because the size is computed
  // from the items already added.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
