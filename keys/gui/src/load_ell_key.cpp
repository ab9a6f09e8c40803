#include "keys/load_ell_key.h"
#include "common/end_dialog.h"

const long LoadEllKey::ID_BUTTON1 = wxNewId();
const long LoadEllKey::ID_STATICTEXT1 = wxNewId();
const long LoadEllKey::ID_STATICTEXT2 = wxNewId();
const long LoadEllKey::ID_BUTTON2 = wxNewId();
const long LoadEllKey::ID_LISTBOX1 = wxNewId();
const long LoadEllKey::ID_TIMER1 = wxNewId();

LoadEllKey::LoadEllKey(wxWindow* parent, keys_env& env, ell_pubkey* target,
                       std::function<bool()> check_armed, wxWindowID id, const wxPoint&,
                       const wxSize&)
    : logic_(env, *target, std::move(check_armed)) {
  opened_ = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_BUTTON2, ID_LISTBOX1});
  Bind(wxEVT_BUTTON, &LoadEllKey::on_cancel, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &LoadEllKey::on_load, this, ID_BUTTON2);
  Bind(wxEVT_LISTBOX_DCLICK, &LoadEllKey::on_load, this, ID_LISTBOX1);
  Bind(wxEVT_TIMER, &LoadEllKey::on_timer, this, ID_TIMER1);
  if (!logic_.rows().empty()) layout_.list->InsertItems(logic_.rows(), 0);
  timer_.SetOwner(this, ID_TIMER1);
  if (opened_) timer_.Start(load_ell_key_logic::timer_ms, wxTIMER_CONTINUOUS);
}

LoadEllKey::~LoadEllKey() { timer_.Stop(); }

int LoadEllKey::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void LoadEllKey::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  end_dialog(this, *code);
}

void LoadEllKey::on_cancel(wxCommandEvent&) { finish(logic_.on_cancel()); }
void LoadEllKey::on_load(wxCommandEvent&) { finish(logic_.on_load(layout_.list->GetSelection())); }
void LoadEllKey::on_timer(wxTimerEvent&) { finish(logic_.on_tick()); }
