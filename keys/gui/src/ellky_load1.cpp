#include "keys/ellky_load1.h"
#include "common/end_dialog.h"

const long ellky_load1::ID_BUTTON1 = wxNewId();
const long ellky_load1::ID_STATICTEXT1 = wxNewId();
const long ellky_load1::ID_STATICTEXT2 = wxNewId();
const long ellky_load1::ID_BUTTON2 = wxNewId();
const long ellky_load1::ID_LISTBOX1 = wxNewId();
const long ellky_load1::ID_TIMER1 = wxNewId();

ellky_load1::ellky_load1(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                         wxWindowID id)
    : logic_(env, std::move(check_armed)) {
  opened_ = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_BUTTON2, ID_LISTBOX1});
  Bind(wxEVT_BUTTON, &ellky_load1::on_exit, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &ellky_load1::on_load, this, ID_BUTTON2);
  Bind(wxEVT_LISTBOX_DCLICK, &ellky_load1::on_load, this, ID_LISTBOX1);
  Bind(wxEVT_TIMER, &ellky_load1::on_timer, this, ID_TIMER1);
  if (!logic_.rows().empty()) layout_.list->InsertItems(logic_.rows(), 0);
  timer_.SetOwner(this, ID_TIMER1);
  if (opened_) timer_.Start(ellky_load1_logic::timer_ms, wxTIMER_CONTINUOUS);
  SetReturnCode(ellky_load1_logic::left_code);
}

ellky_load1::~ellky_load1() { timer_.Stop(); }

int ellky_load1::ShowModal() {
  if (!opened_) return ellky_load1_logic::left_code;
  return wxDialog::ShowModal();
}

void ellky_load1::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  end_dialog(this, *code);
}

void ellky_load1::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }
void ellky_load1::on_load(wxCommandEvent&) {
  finish(logic_.on_load(layout_.list->GetSelection()));
}
void ellky_load1::on_timer(wxTimerEvent&) { finish(logic_.on_tick()); }
