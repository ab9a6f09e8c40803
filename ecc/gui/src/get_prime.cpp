/*
 * Runs the dialog that converts a large number between hexadecimal and decimal and searches for
 * the next prime from it. A button's handler reads the controls through fields(), lets logic_ work
 * on that copy and writes both numbers back with show(); the two searches do the last step only
 * when a prime was found. The number fields change their form with the focus, so they are read
 * through joined() and written through set_number() to keep line breaks out of the logic.
 */
#include "ecc/get_prime.h"

// These ids are handed out during static initialisation, so static objects in other sources must
// not rely on them, and their values must not be stored.
const long get_prime::ID_BUTTON2 = wxNewId();
const long get_prime::ID_STATICTEXT1 = wxNewId();
const long get_prime::ID_STATICTEXT2 = wxNewId();
const long get_prime::ID_TEXTCTRL1 = wxNewId();
const long get_prime::ID_STATICTEXT3 = wxNewId();
const long get_prime::ID_TEXTCTRL2 = wxNewId();
const long get_prime::ID_BUTTON5 = wxNewId();
const long get_prime::ID_BUTTON6 = wxNewId();
const long get_prime::ID_BUTTON1 = wxNewId();
const long get_prime::ID_TEXTCTRL3 = wxNewId();
const long get_prime::ID_BUTTON3 = wxNewId();
const long get_prime::ID_BUTTON4 = wxNewId();
const long get_prime::ID_CHECKBOX1 = wxNewId();

namespace {
// A multi-line field's text with its lines joined, first line first.
wxString joined(const wxTextCtrl* field) {
  wxString text = get_prime_logic::without_breaks(field->GetValue());
  // Drops whatever newline is still left, so a pasted "12\n34" cannot reach the logic as two
  // lines.
  text.Replace("\n", wxEmptyString);
  return text;
}

// While the user works in a field (types, selects, copies) it holds the bare
// text; otherwise it shows the number with its line breaks.
void set_number(wxTextCtrl* field, const wxString& text) {
  field->ChangeValue(field->HasFocus() ? text : get_prime_logic::with_breaks(text));
}
}  // namespace

get_prime::get_prime(wxWindow* parent, rand_pool& pool, wxWindowID id) : logic_(pool) {
  // Has to come first, as it creates the controls used below. The ids are matched by position and
  // all have type long, so a swapped pair would still compile.
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1, ID_STATICTEXT3,
                 ID_TEXTCTRL2, ID_BUTTON5, ID_BUTTON6, ID_BUTTON1, ID_TEXTCTRL3, ID_BUTTON3,
                 ID_BUTTON4, ID_CHECKBOX1});
  Bind(wxEVT_BUTTON, &get_prime::on_exit, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &get_prime::on_hex_to_dec, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &get_prime::on_dec_to_hex, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &get_prime::on_random_start, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &get_prime::on_next_hex, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &get_prime::on_next_dec, this, ID_BUTTON4);
  for (wxTextCtrl* f : {layout_.hex, layout_.dec}) {
    // Focus events do not travel up to the dialog as button events do, so each field needs its own
    // binding.
    f->Bind(wxEVT_SET_FOCUS, &get_prime::on_number_focus, this);
    f->Bind(wxEVT_KILL_FOCUS, &get_prime::on_number_unfocus, this);
    set_number(f, f->GetValue());
  }
}

get_prime::~get_prime() = default;

get_prime_fields get_prime::fields() const {
  get_prime_fields f;
  f.hex = joined(layout_.hex);
  f.dec = joined(layout_.dec);
  // Keeps the first line only: "10\n5" gives "10", and a text without a newline stays whole.
  f.byte_count = layout_.byte_count->GetValue().BeforeFirst('\n');
  f.only_3mod4 = layout_.only_3mod4->GetValue();
  return f;
}

void get_prime::show(const get_prime_fields& f) {
  set_number(layout_.hex, f.hex);
  set_number(layout_.dec, f.dec);
}

void get_prime::on_number_focus(wxFocusEvent& event) {
  if (auto* f = dynamic_cast<wxTextCtrl*>(event.GetEventObject()))
    f->ChangeValue(get_prime_logic::without_breaks(f->GetValue()));
  // Passes the event on to the native control, which needs it for its own focus handling.
  event.Skip();
}

void get_prime::on_number_unfocus(wxFocusEvent& event) {
  if (auto* f = dynamic_cast<wxTextCtrl*>(event.GetEventObject()))
    f->ChangeValue(get_prime_logic::with_breaks(f->GetValue()));
  event.Skip();
}

void get_prime::on_exit(wxCommandEvent&) {
  // EndModal is valid only while ShowModal runs. A modeless dialog is hidden, not destroyed, so it
  // still exists with its contents.
  if (IsModal()) {
    EndModal(0);
  } else {
    SetReturnCode(0);
    Hide();
  }
}

void get_prime::on_hex_to_dec(wxCommandEvent&) {
  get_prime_fields f = fields();
  logic_.on_hex_to_dec(f);
  show(f);
}

void get_prime::on_dec_to_hex(wxCommandEvent&) {
  get_prime_fields f = fields();
  logic_.on_dec_to_hex(f);
  show(f);
}

void get_prime::on_random_start(wxCommandEvent&) {
  get_prime_fields f = fields();
  logic_.on_random_start(f);
  show(f);
}

void get_prime::on_next_hex(wxCommandEvent&) {
  get_prime_fields f = fields();
  // The callback shows the decimal form of the start value, and Update paints it at once instead
  // of leaving that to the event loop.
  const prime_search_result r = logic_.on_next_hex(f, [this](const get_prime_fields& start) {
    set_number(layout_.dec, start.dec);
    layout_.dec->Update();
  });
  // Without a prime the hex field keeps the user's text, and the decimal field keeps what the
  // callback wrote.
  if (r.found) show(f);
}

void get_prime::on_next_dec(wxCommandEvent&) {
  get_prime_fields f = fields();
  const prime_search_result r = logic_.on_next_dec(f, [this](const get_prime_fields& start) {
    set_number(layout_.hex, start.hex);
    layout_.hex->Update();
  });
  if (r.found) show(f);
}
