#include "ecrypt/enciph_n_authent.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "ecrypt/cap_questn.h"
#include "keys/ellky_load1.h"
#include "keys/load_ell_key.h"

const long enciph_n_authent::ID_BUTTON1 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT1 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT2 = wxNewId();
const long enciph_n_authent::ID_TEXTCTRL1 = wxNewId();
const long enciph_n_authent::ID_BUTTON2 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT5 = wxNewId();
const long enciph_n_authent::ID_TEXTCTRL4 = wxNewId();
const long enciph_n_authent::ID_BUTTON7 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT3 = wxNewId();
const long enciph_n_authent::ID_TEXTCTRL2 = wxNewId();
const long enciph_n_authent::ID_BUTTON3 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT4 = wxNewId();
const long enciph_n_authent::ID_TEXTCTRL3 = wxNewId();
const long enciph_n_authent::ID_BUTTON4 = wxNewId();
const long enciph_n_authent::ID_CHECKBOX2 = wxNewId();
const long enciph_n_authent::ID_BUTTON5 = wxNewId();
const long enciph_n_authent::ID_NADACHECKBOX = wxNewId();
const long enciph_n_authent::ID_STATICTEXT10 = wxNewId();
const long enciph_n_authent::ID_STATICTEXT11 = wxNewId();
const long enciph_n_authent::ID_BUTTON6 = wxNewId();
const long enciph_n_authent::ID_CHOICE2 = wxNewId();
const long enciph_n_authent::ID_CHOICE1 = wxNewId();
const long enciph_n_authent::ID_TIMER1 = wxNewId();

enciph_n_authent::enciph_n_authent(wxWindow* parent, enciph_n_authent_env& env, wxWindowID id,
                                   const wxPoint&, const wxSize&)
    : env_(env), logic_(env) {
  // The cap question opens over this dialog unless the caller scripts it.
  logic_.set_cap_question(
      [this](wxString& text, bool& legacy) { return ask_cap_key(this, text, legacy); });
  // busy stays set from here until open() has loaded the keys.
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_TEXTCTRL1, ID_BUTTON2,
                 ID_STATICTEXT5, ID_TEXTCTRL4, ID_BUTTON7, ID_STATICTEXT3, ID_TEXTCTRL2,
                 ID_BUTTON3, ID_STATICTEXT4, ID_TEXTCTRL3, ID_BUTTON4, ID_CHECKBOX2, ID_BUTTON5,
                 ID_NADACHECKBOX, ID_STATICTEXT10, ID_STATICTEXT11, ID_BUTTON6, ID_CHOICE2,
                 ID_CHOICE1});
  sne_timer_.SetOwner(this, ID_TIMER1);
  sne_timer_.Start(enciph_n_authent_logic::timer_ms, wxTIMER_CONTINUOUS);
  Connect(ID_BUTTON1, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::on_exit_sne));
  Connect(ID_BUTTON2, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::sel_enc_file));
  Connect(ID_BUTTON7, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::sel_out_dir));
  Connect(ID_BUTTON3, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::sel_recip_key_sne));
  Connect(ID_BUTTON4, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::sel_sign_key_sne));
  Connect(ID_BUTTON5, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::sign_n_encipher));
  Connect(ID_BUTTON6, wxEVT_COMMAND_BUTTON_CLICKED,
          wxCommandEventHandler(enciph_n_authent::raru_info));
  Connect(ID_CHOICE1, wxEVT_COMMAND_CHOICE_SELECTED,
          wxCommandEventHandler(enciph_n_authent::on_cipher_choice_sne));
  Connect(ID_TIMER1, wxEVT_TIMER, wxTimerEventHandler(enciph_n_authent::sne_timeout));
  // drop_file_sne: one dropped existing file (the adapter's rule).
  layout_.file->SetDropTarget(new single_file_drop_target(
      [this](const wxString& name) {
        take();
        logic_.take_dropped(fields_, name);
        show();
      },
      logic_.busy()));
  opened_ = logic_.open(fields_);
  show();
}

enciph_n_authent::~enciph_n_authent() { sne_timer_.Stop(); }

int enciph_n_authent::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void enciph_n_authent::take() {
  fields_.file = layout_.file->GetValue();
  fields_.output = layout_.output->GetValue();
  fields_.recipient = layout_.recipient->GetValue();
  fields_.signer = layout_.signer->GetValue();
  fields_.deterministic = layout_.deterministic->GetValue();
  fields_.cap = layout_.cap->GetValue();
  fields_.hash = layout_.hash->GetSelection();
  fields_.cipher = layout_.cipher->GetSelection();
}

void enciph_n_authent::show() {
  layout_.file->ChangeValue(fields_.file);
  layout_.output->ChangeValue(fields_.output);
  layout_.recipient->ChangeValue(fields_.recipient);
  layout_.signer->ChangeValue(fields_.signer);
  layout_.deterministic->SetValue(fields_.deterministic);
  layout_.cap->SetValue(fields_.cap);
  layout_.hash->SetSelection(fields_.hash < 0 ? wxNOT_FOUND : fields_.hash);
  layout_.cipher->SetSelection(fields_.cipher < 0 ? wxNOT_FOUND : fields_.cipher);
}

void enciph_n_authent::finish(std::optional<int> code) {
  show();
  end_with(code);
}

void enciph_n_authent::end_with(std::optional<int> code) {
  if (!code) return;
  if (*code == enciph_n_authent_logic::close_code) {
    Close(false);
  } else {
    sne_timer_.Stop();
    end_dialog(this, *code);
  }
}

void enciph_n_authent::on_exit_sne(wxCommandEvent&) { finish(logic_.on_exit()); }

void enciph_n_authent::sel_enc_file(wxCommandEvent&) {
  take();
  finish(logic_.on_select_file(fields_, [](const wxString& folder) {
    return wxFileSelector(_(sne_dialog_text::select_title), folder, wxEmptyString, wxEmptyString,
                          "*", wxFD_OPEN, nullptr);
  }));
}

void enciph_n_authent::sel_out_dir(wxCommandEvent&) {
  take();
  logic_.on_out_dir(fields_, [](const wxString& folder) {
    return wxDirSelector(_(sne_dialog_text::folder_title), folder, wxDD_DEFAULT_STYLE,
                         wxDefaultPosition, nullptr);
  });
  show();
}

void enciph_n_authent::sel_recip_key_sne(wxCommandEvent&) {
  take();
  finish(logic_.on_recipient(fields_, [this](ell_pubkey& target) {
    LoadEllKey chooser(this, env_.keys, &target, env_.guard, -1);
    chooser.ShowModal();
  }));
}

void enciph_n_authent::sel_sign_key_sne(wxCommandEvent&) {
  take();
  finish(logic_.on_signer(fields_, [this] {
    ellky_load1 chooser(this, env_.keys, env_.guard, -1);
    chooser.ShowModal();
  }));
}

void enciph_n_authent::sign_n_encipher(wxCommandEvent&) {
  take();
  finish(logic_.on_sign_encipher(fields_));
}

void enciph_n_authent::raru_info(wxCommandEvent&) { logic_.raru_info(); }

void enciph_n_authent::on_cipher_choice_sne(wxCommandEvent&) {}

// A tick only counts: the controls keep what the user set since the last
// button, so it never writes the fields back; only the title counts down.
void enciph_n_authent::sne_timeout(wxTimerEvent&) {
  const std::optional<int> code = logic_.on_tick();
  if (!code) SetTitle(closing_title(wxEmptyString, logic_.seconds_left()));
  end_with(code);
}
