/*
 * Creates the controls of the signature checking dialog and places them in a four-column grid bag,
 * then sizes the two coordinate fields to the digits they must show. build() runs first: it
 * creates the window itself, then its children, and stores the grid and the widgets in members.
 * fit_coordinates() works on those members, so it may be called again later, and does so without
 * rebuilding anything. Event handling is left to the owner of the dialog.
 */
#include "signing/elliptic_verify_layout.h"

#include <algorithm>

#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "common/layout_font.h"

namespace {

// Border in pixels, applied on all sides of a cell because each flag set below contains wxALL.
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right = wxALL | wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int left = wxALL | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
// Makes the control fill its cell or span, where the other flag sets keep its own size and only
// align it.
constexpr int wide = wxALL | wxEXPAND;
// The coordinate fields span the three columns right of their labels.
constexpr int coordinate_width = 720;
// Used in both directions: taken off the width before digits are counted and added to the height
// after lines are counted.
constexpr int coordinate_margin = 16;  // the text view's own inner margins

const wxColour dialog_back(224, 228, 250);
const wxColour cancel_back(238, 153, 153);
const wxColour prove_back(199, 230, 245);
const wxColour signature_fore(164, 67, 67);
const wxColour result_fore(97, 14, 14);
const wxColour result_start_back(251, 194, 194);

using layout::sans;
using layout::styled;

// Translates the label when the button is created, so the locale must be set up before build().
// The window name stays untranslated, which lets a control be found by name in any language.
wxButton* button(wxDialog* d, long id, const char* label, const char* name, int points,
                 const wxSize& size = wxDefaultSize, long style = 0) {
  return styled(new wxButton(d, id, wxGetTranslation(label), wxDefaultPosition, size, style,
                             wxDefaultValidator, name),
                points);
}

wxStaticText* label(wxDialog* d, long id, const char* text, const char* name, int points,
                    long style = 0, const wxSize& size = wxDefaultSize) {
  return styled(new wxStaticText(d, id, wxGetTranslation(text), wxDefaultPosition, size, style,
                                 name),
                points);
}

// The initial value is used as given, so a caller that wants translated text has to translate it
// first.
wxTextCtrl* field(wxDialog* d, long id, const char* name, int points, const wxSize& size,
                  long style = 0, const wxString& value = wxString()) {
  return styled(new wxTextCtrl(d, id, value, wxDefaultPosition, size, style, wxDefaultValidator,
                               name),
                points);
}

}  // namespace

// Two-step creation: d must be constructed but not yet created, since Create() is called here. The
// children need an existing parent window, so that call comes before them.
void elliptic_verify_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                   const wxPoint& pos, const wxSize& size, const ids& ids) {
  d->Create(parent, id, wxEmptyString, pos, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "id");
  d->SetBackgroundColour(dialog_back);
  // Four columns: each label stands in the column left of its field, and
  // the wide fields span the columns to their right.
  grid = new wxGridBagSizer(0, 0);
  // Places a control at a row and column, one row high and span columns wide. Cells must not
  // overlap: the title at column 1 with span 3 already takes up columns 1 to 3 of its row.
  auto put = [this](wxWindow* w, int row, int col, int flags, int span = 1) {
    grid->Add(w, wxGBPosition(row, col), wxGBSpan(1, span), flags, cell_border);
  };

  cancel = button(d, ids.button5, "Cancel/Exit", "ID_BUTTON5", 11, wxSize(130, 32));
  cancel->SetBackgroundColour(cancel_back);
  put(cancel, 0, 0, left);
  title = label(d, ids.text1, "Verify ECCS Signature", "ID_STATICTEXT1", 14);
  put(title, 0, 1, centred, 3);

  file_label = label(d, ids.text2, "File to prove:", "ID_STATICTEXT2", 11, wxALIGN_RIGHT);
  put(file_label, 1, 0, right);
  // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and the handler bound to
  // this id would not run.
  document = field(d, ids.field1, "ID_TEXTCTRL1", 9, wxSize(434, 23), wxTE_PROCESS_ENTER);
  // Span 2 covers columns 1 and 2 and leaves column 3 free for the select button.
  put(document, 1, 1, wide, 2);
  select = button(d, ids.button1, "Select File to Prove", "ID_BUTTON1", 8);
  put(select, 1, 3, left);

  sig_label = label(d, ids.text11, "signature file:", "ID_STATICTEXT11", 11, wxALIGN_RIGHT);
  put(sig_label, 2, 0, right);
  signature = field(d, ids.field9, "ID_TEXTCTRL9", 9, wxSize(442, 23));
  signature->SetForegroundColour(signature_fore);
  put(signature, 2, 1, wide, 3);

  key_heading = label(d, ids.text3, "Public Key of Signer", "ID_STATICTEXT3", 11, wxALIGN_RIGHT,
                      wxSize(179, 22));
  put(key_heading, 3, 0, right);
  hint = label(d, ids.text10,
               "You may paste Ax,Ay and Domain Name from the verification website and  choose "
               "ID \nand Name as you please or else import from keyfile or else select from "
               "local storage",
               "ID_STATICTEXT10", 7);
  put(hint, 3, 1, left, 2);
  stored_key = button(d, ids.button2, "Get Stored Pubkey", "ID_BUTTON2", 8);
  put(stored_key, 3, 3, left);

  id_label = label(d, ids.text4, "Key ID:", "ID_STATICTEXT4", 11, wxALIGN_RIGHT);
  put(id_label, 4, 0, right);
  key_id = field(d, ids.field2, "ID_TEXTCTRL2", 9, wxSize(152, 23));
  put(key_id, 4, 1, left);
  holder_label = label(d, ids.text5, "Name of Signer ", "ID_STATICTEXT5", 11, wxALIGN_RIGHT);
  put(holder_label, 4, 2, right);
  holder = field(d, ids.field3, "ID_TEXTCTRL3", 9, wxSize(439, 23));
  put(holder, 4, 3, wide);

  domain_label = label(d, ids.text6, "Key Domain", "ID_STATICTEXT6", 8, wxALIGN_RIGHT);
  put(domain_label, 5, 0, right);
  key_domain = field(d, ids.field4, "ID_TEXTCTRL4", 8, wxSize(128, 23));
  put(key_domain, 5, 1, left);
  system_label = label(d, ids.text9, "System Domain", "ID_STATICTEXT9", 8, wxALIGN_RIGHT);
  put(system_label, 5, 2, right);
  system_domain = field(d, ids.field7, "ID_TEXTCTRL7", 7, wxSize(117, 23));
  // Disabled for the user only; the program can still set its text.
  system_domain->Disable();
  put(system_domain, 5, 3, left);

  // The coordinates wrap at any digit: a whole coordinate of the widest
  // domain is shown (fit_coordinates), and a longer text scrolls.
  const long coordinate_style = wxTE_MULTILINE | wxTE_CHARWRAP;
  ax_label = label(d, ids.text7, "Publc key components Ax:", "ID_STATICTEXT7", 8, wxALIGN_RIGHT);
  put(ax_label, 6, 0, right);
  // The height of 23 is only a start value; fit_coordinates() replaces it as the minimum at the
  // end of build().
  ax = field(d, ids.field5, "ID_TEXTCTRL5", 8, wxSize(coordinate_width, 23), coordinate_style);
  put(ax, 6, 1, wide, 3);
  ay_label = label(d, ids.text8, "Ay:", "ID_STATICTEXT8", 8, wxALIGN_RIGHT);
  put(ay_label, 7, 0, right);
  ay = field(d, ids.field6, "ID_TEXTCTRL6", 8, wxSize(coordinate_width, 23), coordinate_style);
  put(ay, 7, 1, wide, 3);

  import_key = button(d, ids.button4, "Import Pubkey from file", "ID_BUTTON4", 8, wxSize(172, 34));
  put(import_key, 8, 0, centred);
  store_key = button(d, ids.button3, "Add key to local storage", "ID_BUTTON3", 8, wxSize(168, 32));
  put(store_key, 8, 1, centred);
  new_domain = button(d, ids.button7, "New System Domain", "ID_BUTTON7", 7);
  put(new_domain, 8, 2, centred);
  prove = button(d, ids.button6, "Prove ECCS Signature", "ID_BUTTON6", 11, wxSize(215, 31),
                 wxBU_EXACTFIT);
  prove->SetBackgroundColour(prove_back);
  put(prove, 8, 3, centred);

  // Read-only keeps the user from editing the verdict, while the program can still change its text
  // and colour.
  result = field(d, ids.field8, "ID_TEXTCTRL8", 12, wxSize(425, 36), wxTE_READONLY | wxTE_CENTRE,
                 wxGetTranslation("Verification result"));
  // Replaces the font that field() has just set, so it must come after that call.
  result->SetFont(sans(12, true));
  result->SetForegroundColour(result_fore);
  result->SetBackgroundColour(result_start_back);
  put(result, 9, 0, centred, 4);

  // Spare width goes to column 3, which holds the holder field and the ends of the wide spans.
  grid->AddGrowableCol(3);
  // The dialog owns the sizer from here on. The grid member is a plain pointer to it and is valid
  // only while the dialog keeps that sizer.
  d->SetSizer(grid);
  // Gives both coordinate fields one line and fits the dialog, so it has a usable size even if
  // nobody calls this again.
  fit_coordinates(0);
}

// Needs a finished build(), because it measures with the font of ax and resizes through grid. Both
// fields get the same height, so digits should be the longer of the two coordinates.
void elliptic_verify_layout::fit_coordinates(int digits) {
  // Lines for `digits` hexadecimal digits at the field's width (at least one).
  const wxSize digit = ax->GetTextExtent("0");
  // With a digit 7 pixels wide this is (720 - 16) / 7 = 100 digits a line. The inner max prevents
  // a division by zero if the measured width is 0, and the outer one keeps the divisor of the next
  // step at 1 or more.
  const int per_line =
      std::max(1, (coordinate_width - coordinate_margin) / std::max(1, digit.GetWidth()));
  // Rounds up: at 100 digits a line, 100 digits give 199 / 100 = 1 line and 128 give 227 / 100 =
  // 2. Zero digits would give 0 lines, so the minimum is one.
  const int lines = std::max(1, (digits + per_line - 1) / per_line);
  // Two lines of 14 pixels need 2 * 14 + 16 = 44 pixels.
  const int height = lines * digit.GetHeight() + coordinate_margin;
  // The sizer works from minimum sizes, so the new height is set there and never drops below 23.
  for (wxTextCtrl* c : {ax, ay}) c->SetMinSize(wxSize(coordinate_width, std::max(23, height)));
  wxWindow* d = ax->GetParent();
  // The new minimum sizes take effect only when the sizer is asked again: the window's smallest
  // size is updated, the window is fitted to it, and the children are then laid out.
  grid->SetSizeHints(d);
  grid->Fit(d);
  d->Layout();
}
