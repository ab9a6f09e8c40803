/*
 * Connects the windows of three key dialogs (private keys, public keys, key generation) to logic
 * objects that take the decisions. A constructor lets its layout create the window and controls,
 * then binds events by the ids it passed in. A handler reads the selection or the fields, calls
 * logic_, and passes the returned action to apply, which updates the controls and then ends the
 * dialog if asked. The public-key dialog also polls its logic from a timer, and the private-key
 * one can finish before it is shown.
 */
#include "gnupg/gpg_key_dialogs.h"

#include <wx/filedlg.h>

#include "common/end_dialog.h"
#include "login/mylogin_env.h"

namespace {

// Without a.refill nothing is touched, not even the selection. Otherwise the list is rebuilt,
// which drops the old selection, and a.select is applied only if it is a valid index: with three
// lines, 2 marks the last one, while -1 or 3 leaves nothing selected.
void refill_list(wxListBox* list, const wxArrayString& lines, const list_action& a) {
  if (!a.refill) return;
  list->Clear();
  if (!lines.empty()) list->Append(lines);
  if (a.select >= 0 && unsigned(a.select) < list->GetCount()) list->SetSelection(a.select);
}

wxString first_line(const wxTextCtrl* t) { return t->GetLineText(0); }

}  // namespace

// ---- private-key manager

const long gpg_manag_priv::ID_BUTTON1 = wxNewId();
const long gpg_manag_priv::ID_STATICTEXT1 = wxNewId();
const long gpg_manag_priv::ID_BUTTON5 = wxNewId();
const long gpg_manag_priv::ID_LISTBOX1 = wxNewId();
const long gpg_manag_priv::ID_BUTTON4 = wxNewId();
const long gpg_manag_priv::ID_BUTTON3 = wxNewId();
const long gpg_manag_priv::ID_BUTTON6 = wxNewId();
const long gpg_manag_priv::ID_BUTTON2 = wxNewId();

gpg_manag_priv::gpg_manag_priv(key_manager_env env, wxWindow* parent, wxWindowID id,
                               const wxPoint& pos, const wxSize& size)
    : gpg_(env.gpg), logic_(env, [this] {
        // Runs when logic_ calls it, not during construction. The dialog lives on the stack for
        // one modal run, and its return code is what the logic gets to see.
        gpg_new_keyDialog dialog(gpg_, this);
        return dialog.ShowModal();
      }) {
  // The braces are matched to the ids struct by position, and the order follows the layout rather
  // than the numbers in the names. Swapping two entries would attach handlers to the wrong
  // controls. Binding comes after this call because build creates the window.
  layout_.build(this, parent, id, pos, size,
                {ID_BUTTON1, ID_STATICTEXT1, ID_BUTTON5, ID_LISTBOX1, ID_BUTTON4, ID_BUTTON3,
                 ID_BUTTON6, ID_BUTTON2});
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_use, this, ID_BUTTON1);
  // A double click on a key does the same as the exit button: both hand the current selection to
  // on_use.
  Bind(wxEVT_LISTBOX_DCLICK, &gpg_manag_priv::gpg_priv_use, this, ID_LISTBOX1);
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_select_sign, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_delete_sel, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_export_sel, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_load_file, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &gpg_manag_priv::gpg_priv_make_new, this, ID_BUTTON2);
  const list_action opened = logic_.open();
  // A constructor has no modal loop that could be ended, so the wish to close is remembered here
  // and its code stored as the return code. ShowModal then returns that code at once, and callers
  // see an ordinary result.
  closed_at_open_ = opened.end;
  if (closed_at_open_) SetReturnCode(opened.code);
  refill_list(layout_.list, logic_.lines(), opened);
}

gpg_manag_priv::~gpg_manag_priv() = default;

// With no private key the manager ends before it is shown.
int gpg_manag_priv::ShowModal() {
  if (closed_at_open_) return GetReturnCode();
  return wxDialog::ShowModal();
}

// By the time this runs the logic has finished its work, so lines() is read afterwards and shows
// the new state. The refill comes before the end because the list must still belong to an open
// dialog.
void gpg_manag_priv::apply(const list_action& a) {
  refill_list(layout_.list, logic_.lines(), a);
  if (a.end) end_dialog(this, a.code);
}

void gpg_manag_priv::gpg_priv_use(wxCommandEvent&) {
  // GetSelection gives -1 (wxNOT_FOUND) when nothing is selected. The handlers pass it on
  // unchecked, so the logic has to deal with that value.
  apply(logic_.on_use(layout_.list->GetSelection()));
}
void gpg_manag_priv::gpg_priv_select_sign(wxCommandEvent&) {
  apply(logic_.on_select_sign(layout_.list->GetSelection()));
}
void gpg_manag_priv::gpg_priv_delete_sel(wxCommandEvent&) {
  apply(logic_.on_delete(layout_.list->GetSelection()));
}
void gpg_manag_priv::gpg_priv_export_sel(wxCommandEvent&) {
  apply(logic_.on_export(layout_.list->GetSelection()));
}
void gpg_manag_priv::gpg_priv_load_file(wxCommandEvent&) { apply(logic_.on_import()); }
void gpg_manag_priv::gpg_priv_make_new(wxCommandEvent&) { apply(logic_.on_make_new()); }

// ---- public-key manager

const long gpg_add_pub::ID_BUTTON1 = wxNewId();
const long gpg_add_pub::ID_STATICTEXT1 = wxNewId();
const long gpg_add_pub::ID_BUTTON5 = wxNewId();
const long gpg_add_pub::ID_LISTBOX1 = wxNewId();
const long gpg_add_pub::ID_BUTTON4 = wxNewId();
const long gpg_add_pub::ID_BUTTON2 = wxNewId();
const long gpg_add_pub::ID_BUTTON3 = wxNewId();
const long gpg_add_pub::ID_TEXTCTRL2 = wxNewId();
const long gpg_add_pub::ID_BUTTON6 = wxNewId();
const long gpg_add_pub::ID_STATICTEXT3 = wxNewId();
const long gpg_add_pub::ID_TIMER1 = wxNewId();

gpg_add_pub::gpg_add_pub(key_manager_env env, wxWindow* parent) : logic_(env) {
  layout_.build(this, parent, wxID_ANY,
                {ID_BUTTON1, ID_STATICTEXT1, ID_BUTTON5, ID_LISTBOX1, ID_BUTTON4, ID_BUTTON2,
                 ID_BUTTON3, ID_TEXTCTRL2, ID_BUTTON6, ID_STATICTEXT3});
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_pub_use, this, ID_BUTTON1);
  Bind(wxEVT_LISTBOX_DCLICK, &gpg_add_pub::gpg_pub_use, this, ID_LISTBOX1);
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_pub_load_file, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_import_text, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_pub_delete_sel, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_pub_export_sel, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &gpg_add_pub::gpg_pub_sign_sel, this, ID_BUTTON6);
  // The dialog is made the timer's owner under this id, which is what lets the Bind below match
  // the tick.
  timer_.SetOwner(this, ID_TIMER1);
  Bind(wxEVT_TIMER, &gpg_add_pub::gpg_pub_tick, this, ID_TIMER1);
  // Starts a single shot; gpg_pub_tick arms the next one itself.
  timer_.StartOnce(gpg_add_pub_logic::tick_ms);
  refill_list(layout_.list, logic_.lines(), logic_.open());
}

// Keeps a pending tick from reaching a dialog that is being destroyed.
gpg_add_pub::~gpg_add_pub() { timer_.Stop(); }

void gpg_add_pub::apply(const list_action& a) {
  refill_list(layout_.list, logic_.lines(), a);
  if (a.end) end_dialog(this, a.code);
}

// Ticks also arrive inside nested modal loops (messages, the passphrase
// prompt); the dialog only ends from its own.
void gpg_add_pub::gpg_pub_tick(wxTimerEvent&) {
  const list_action a = logic_.on_tick();
  // An end is carried out only while the dialog runs modally, as EndModal requires. In all other
  // cases the timer is armed again and on_tick is asked once more after tick_ms.
  if (a.end && IsModal()) {
    timer_.Stop();
    EndModal(a.code);
    // Leaves before the rearming below, so the timer stays silent once the dialog has ended.
    return;
  }
  // Armed after on_tick has returned, so the interval counts from the end of the work and slow
  // ticks cannot pile up.
  timer_.StartOnce(gpg_add_pub_logic::tick_ms);
}

void gpg_add_pub::gpg_pub_use(wxCommandEvent&) {
  apply(logic_.on_use(layout_.list->GetSelection()));
}
void gpg_add_pub::gpg_pub_load_file(wxCommandEvent&) { apply(logic_.on_import()); }
// Hands the pasted text over as separate lines without their line breaks. An empty control still
// counts as one line, so the logic then receives one empty string rather than an empty array.
void gpg_add_pub::gpg_import_text(wxCommandEvent&) {
  wxArrayString lines;
  const int n = layout_.text->GetNumberOfLines();
  for (int i = 0; i < n; ++i) lines.Add(layout_.text->GetLineText(i));
  apply(logic_.on_import_text(lines));
}
void gpg_add_pub::gpg_pub_delete_sel(wxCommandEvent&) {
  apply(logic_.on_delete(layout_.list->GetSelection()));
}
void gpg_add_pub::gpg_pub_export_sel(wxCommandEvent&) {
  apply(logic_.on_export(layout_.list->GetSelection()));
}
void gpg_add_pub::gpg_pub_sign_sel(wxCommandEvent&) {
  apply(logic_.on_sign(layout_.list->GetSelection()));
}

// ---- key generation

const long gpg_new_keyDialog::ID_BUTTON1 = wxNewId();
const long gpg_new_keyDialog::ID_STATICTEXT1 = wxNewId();
const long gpg_new_keyDialog::ID_TEXTCTRL1 = wxNewId();
const long gpg_new_keyDialog::ID_TEXTCTRL2 = wxNewId();
const long gpg_new_keyDialog::ID_TEXTCTRL3 = wxNewId();
const long gpg_new_keyDialog::ID_CHOICE1 = wxNewId();
const long gpg_new_keyDialog::ID_CHOICE2 = wxNewId();
const long gpg_new_keyDialog::ID_SLIDER1 = wxNewId();
const long gpg_new_keyDialog::ID_TEXTCTRL4 = wxNewId();
const long gpg_new_keyDialog::ID_TEXTCTRL5 = wxNewId();
const long gpg_new_keyDialog::ID_BUTTON2 = wxNewId();

gpg_new_keyDialog::gpg_new_keyDialog(gpg_env& gpg, wxWindow* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size)
    : logic_(gpg) {
  layout_.build(this, parent, id, pos, size,
                {ID_BUTTON1, ID_STATICTEXT1, ID_TEXTCTRL1, ID_TEXTCTRL2, ID_TEXTCTRL3, ID_CHOICE1,
                 ID_CHOICE2, ID_SLIDER1, ID_TEXTCTRL4, ID_TEXTCTRL5, ID_BUTTON2});
  Bind(wxEVT_BUTTON, &gpg_new_keyDialog::gpg_new_key_cancel, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &gpg_new_keyDialog::gpg_new_key_go, this, ID_BUTTON2);
}

gpg_new_keyDialog::~gpg_new_keyDialog() = default;

void gpg_new_keyDialog::apply(const new_key_action& a) {
  // ChangeValue is used because, unlike SetValue, it sends no text event. Name, comment and email
  // stay as typed, so a user whose attempt was refused need only enter the passphrases again.
  if (a.clear_passphrases) {
    layout_.passphrase->ChangeValue(wxEmptyString);
    layout_.repeat->ChangeValue(wxEmptyString);
  }
  if (a.end) end_dialog(this, a.code);
}

void gpg_new_keyDialog::gpg_new_key_cancel(wxCommandEvent&) { apply(logic_.on_cancel()); }

// Algorithm and length travel as list positions, not as text, and validity as the slider's number.
// The logic thus depends on the order in which the layout filled the choices.
void gpg_new_keyDialog::gpg_new_key_go(wxCommandEvent&) {
  new_key_fields f;
  f.passphrase = first_line(layout_.passphrase);
  f.repeat = first_line(layout_.repeat);
  f.name = first_line(layout_.name);
  f.comment = first_line(layout_.comment);
  f.email = first_line(layout_.email);
  f.algorithm = layout_.algorithm->GetSelection();
  f.length = layout_.length->GetSelection();
  f.validity = layout_.validity->GetValue();
  // The result is kept in a local so that both passphrase copies can go through wipe_text right
  // after the call, before apply may end the dialog. The text still in the controls is a separate
  // matter, handled by apply through clear_passphrases.
  const new_key_action a = logic_.on_go(f);
  wipe_text(f.passphrase);
  wipe_text(f.repeat);
  apply(a);
}

// Blocks until the user has chosen and returns the path, or an empty string if the chooser was
// cancelled, so callers must test for that.
wxString show_key_file_chooser(const file_request& r) {
  return wxFileSelector(r.message, r.folder, r.name, r.extension, r.filter,
                        r.save ? wxFD_SAVE : wxFD_OPEN, nullptr);
}
