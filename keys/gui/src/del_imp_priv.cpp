#include "keys/del_imp_priv.h"
#include "common/end_dialog.h"

#include <wx/intl.h>

#include "keys/key_transfer_ports.h"
#include "keys/priv_import.h"

const long Del_imp_priv::ID_BUTTON2 = wxNewId();
const long Del_imp_priv::ID_STATICTEXT2 = wxNewId();
const long Del_imp_priv::ID_STATICTEXT1 = wxNewId();
const long Del_imp_priv::ID_BUTTON1 = wxNewId();
const long Del_imp_priv::ID_LISTBOX1 = wxNewId();
const long Del_imp_priv::ID_BUTTON3 = wxNewId();
const long Del_imp_priv::ID_TIMER1 = wxNewId();

Del_imp_priv::Del_imp_priv(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                           wxWindowID id)
    : env_(env), logic_(env, std::move(check_armed)) {
  opened_ = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT2, ID_STATICTEXT1, ID_BUTTON1, ID_LISTBOX1, ID_BUTTON3});
  Bind(wxEVT_BUTTON, &Del_imp_priv::on_exit, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &Del_imp_priv::on_delete, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &Del_imp_priv::on_import, this, ID_BUTTON3);
  Bind(wxEVT_TIMER, &Del_imp_priv::on_timer, this, ID_TIMER1);
  if (!logic_.rows().empty()) layout_.list->InsertItems(logic_.rows(), 0);
  timer_.SetOwner(this, ID_TIMER1);
  if (opened_) timer_.Start(del_imp_priv_logic::timer_ms, wxTIMER_CONTINUOUS);
}

Del_imp_priv::~Del_imp_priv() { timer_.Stop(); }

int Del_imp_priv::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void Del_imp_priv::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  end_dialog(this, *code);
}

void Del_imp_priv::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }

void Del_imp_priv::on_delete(wxCommandEvent&) {
  finish(logic_.on_delete(layout_.list->GetSelection()));
}

void Del_imp_priv::on_import(wxCommandEvent&) {
  finish(logic_.on_import([this] {
    const wxString path =
        choose_file_ ? choose_file_() : choose_import_file(this, env_.key_tray_dir);
    return import_priv_key(env_, path, toolkit_passphrase(this));
  }));
}

void Del_imp_priv::on_timer(wxTimerEvent&) { finish(logic_.on_timer()); }
