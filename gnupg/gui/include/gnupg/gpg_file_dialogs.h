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

#include <wx/dialog.h>
#include <wx/timer.h>

#include "gnupg/gpg_file_layouts.h"
#include "gnupg/gpg_file_tools.h"
#include "gnupg/key_manager_env.h"

class gnupg_sign : public wxDialog {
public:
  gnupg_sign(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gnupg_sign() override;

private:
  void read(sign_fields& f) const;
  void show(const sign_fields& f);
  void apply(const tool_action& a);

  gnupg_sign_layout layout_;
  gnupg_sign_logic logic_;
  wxTimer timer_;
};

class gpg_enc_dialog : public wxDialog {
public:
  gpg_enc_dialog(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gpg_enc_dialog() override;

private:
  void read(enc_fields& f) const;
  void show(const enc_fields& f);
  void apply(const tool_action& a);

  gpg_enc_layout layout_;
  gpg_enc_logic logic_;
  wxTimer timer_;
};

class gpg_dec_dialog : public wxDialog {
public:
  gpg_dec_dialog(gpg_tool_env env, wxWindow* parent, wxWindowID id = -1,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gpg_dec_dialog() override;

private:
  void read(dec_fields& f) const;
  void show(const dec_fields& f);

  gpg_dec_layout layout_;
  gpg_dec_logic logic_;
};

class gpg_verify : public wxDialog {
public:
  gpg_verify(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id = -1,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gpg_verify() override;

private:
  void read(verify_fields& f) const;
  void show(const verify_fields& f);
  void apply(const tool_action& a);

  gpg_verify_layout layout_;
  gpg_verify_logic logic_;
  wxTimer timer_;
};
