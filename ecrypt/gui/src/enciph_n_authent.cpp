#include "ecrypt/enciph_n_authent.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/dialog_logic.h"
#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "keys/ellky_load1.h"
#include "keys/load_ell_key.h"

enciph_n_authent::enciph_n_authent(wxWindow* parent, enciph_n_authent_env& env, wxWindowID id,
                                   const wxPoint&, const wxSize&)
    : encipher_window(env) {
  // busy stays set from here until open() has loaded the keys.
  layout_.build(this, parent, id, ids_);
  links_.link(layout_.file, fields_.file);
  links_.link(layout_.output, fields_.output);
  links_.link(layout_.recipient, fields_.recipient);
  links_.link(layout_.signer, fields_.signer);
  links_.link(layout_.deterministic, fields_.deterministic);
  links_.link(layout_.cap, fields_.cap);
  links_.link(layout_.hash, fields_.hash);
  links_.link(layout_.cipher, fields_.cipher);
  sne_timer_.SetOwner(this, timer_id_);
  sne_timer_.Start(enciph_n_authent_logic::timer_ms, wxTIMER_CONTINUOUS);
  // on_exit_sne
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { finish(logic_.on_exit()); }, ids_.button1);
  // sel_enc_file
  on_button(ids_.button2, [this] {
    return logic_.on_select_file(fields_, [](const wxString& folder) {
      return wxFileSelector(_(sne_dialog_text::select_title), folder, wxEmptyString,
                            wxEmptyString, "*", wxFD_OPEN, nullptr);
    });
  });
  // sel_out_dir: the folder only changes the field, it never ends the dialog.
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        take();
        logic_.on_out_dir(fields_, [](const wxString& folder) {
          return wxDirSelector(_(sne_dialog_text::folder_title), folder, wxDD_DEFAULT_STYLE,
                               wxDefaultPosition, nullptr);
        });
        show();
      },
      ids_.button7);
  // sel_recip_key_sne
  on_button(ids_.button3, [this] {
    return logic_.on_recipient(fields_, [this](ell_pubkey& target) {
      LoadEllKey chooser(this, env_.keys, &target, env_.guard, -1);
      chooser.ShowModal();
    });
  });
  // sel_sign_key_sne
  on_button(ids_.button4, [this] {
    return logic_.on_signer(fields_, [this] {
      ellky_load1 chooser(this, env_.keys, env_.guard, -1);
      chooser.ShowModal();
    });
  });
  // sign_n_encipher
  on_button(ids_.button5, [this] { return logic_.on_sign_encipher(fields_); });
  // raru_info
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_.raru_info(); }, ids_.button6);
  // on_cipher_choice_sne: the choice is read when a button needs it.
  Bind(wxEVT_CHOICE, [](wxCommandEvent&) {}, ids_.choice1);
  Bind(wxEVT_TIMER, &enciph_n_authent::sne_timeout, this, timer_id_);
  // drop_file_sne
  layout_.file->SetDropTarget(new single_file_drop_target(
      [this](const wxString& name) { take_drop(name); }, logic_.busy()));
  opened_ = logic_.open(fields_);
  show();
}

enciph_n_authent::~enciph_n_authent() { sne_timer_.Stop(); }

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

// A tick only counts: the controls keep what the user set since the last
// button, so it never writes the fields back; only the title counts down.
void enciph_n_authent::sne_timeout(wxTimerEvent&) {
  const std::optional<int> code = logic_.on_tick();
  if (!code) SetTitle(closing_title(wxEmptyString, logic_.seconds_left()));
  end_with(code);
}
