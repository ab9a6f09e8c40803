// The windows of the four GnuPG file dialogs: each moves its field texts
// into its logic class (gnupg/gpg_file_tools.h), forwards its events and
// shows the result. Built anew for each use, shown modally, destroyed by
// the opener. Main thread.
//
// The env's pick_key, when empty, becomes the dialog's own key manager
// (gpg_manag_priv for signing, gpg_add_pub for the others) over `keys`,
// with the dialog as parent.
//
// gnupg_sign: 1 after "Exit/Cancel" with a signer, 0 when abandoning
//   (empty list, at the first tick) or after a failed signature.
// gpg_enc_dialog: 1 after "Exit", 0 at the first tick with no public key.
// gpg_dec_dialog: 0 after "Exit/Cancel".
// gpg_verify: 1 after "Exit", 0 when abandoning.
// A refused guard closes the dialog (wxID_CANCEL), as the close box does.
#pragma once

#include <utility>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "gnupg/gpg_file_layouts.h"
#include "gnupg/gpg_file_tools.h"
#include "gnupg/key_manager_env.h"

// What the four hold alike: their controls and their logic. The logic gets
// the env before the controls exist, so a manager it carries may capture
// the dialog but not call it yet.
template <class layout_t, class logic_t>
class gpg_file_dialog : public wxDialog {
protected:
  explicit gpg_file_dialog(gpg_tool_env env) : logic_(std::move(env)) {}

  layout_t layout_;
  logic_t logic_;
};

// The three that count down: the timer stops before the controls go.
template <class layout_t, class logic_t>
class gpg_timed_dialog : public gpg_file_dialog<layout_t, logic_t> {
protected:
  using gpg_file_dialog<layout_t, logic_t>::gpg_file_dialog;
  ~gpg_timed_dialog() override { timer_.Stop(); }

  wxTimer timer_;
};

class gnupg_sign : public gpg_timed_dialog<gnupg_sign_layout, gnupg_sign_logic> {
public:
  gnupg_sign(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

private:
  void read(sign_fields& f) const;
  void show(const sign_fields& f);
  void apply(const tool_action& a);
};

class gpg_enc_dialog : public gpg_timed_dialog<gpg_enc_layout, gpg_enc_logic> {
public:
  gpg_enc_dialog(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

private:
  void read(enc_fields& f) const;
  void show(const enc_fields& f);
  void apply(const tool_action& a);
};

class gpg_dec_dialog : public gpg_file_dialog<gpg_dec_layout, gpg_dec_logic> {
public:
  gpg_dec_dialog(gpg_tool_env env, wxWindow* parent, wxWindowID id = -1,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

private:
  void read(dec_fields& f) const;
  void show(const dec_fields& f);
};

class gpg_verify : public gpg_timed_dialog<gpg_verify_layout, gpg_verify_logic> {
public:
  gpg_verify(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

private:
  void read(verify_fields& f) const;
  void show(const verify_fields& f);
  void apply(const tool_action& a);
};
