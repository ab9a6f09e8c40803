// The login dialog. Build it (the constructor reads "/salt.txt"), show it
// modally and destroy it; ShowModal() is 1 after a successful login, 0
// after a fatal salt error, a missing or unreadable check file or the third
// wrong passphrase, wxID_CANCEL after the close box. mylogin_logic.h holds
// what it decides. Main thread only.
//
// show_mylogin(parent, env) builds it with id -1 at the default place and
// size, shows it, destroys it and returns its result.
#pragma once

#include <optional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "login/mylogin_layout.h"
#include "login/mylogin_logic.h"

class mylogin : public wxDialog {
public:
  mylogin(wxWindow* parent, login_env& env, wxWindowID id = -1,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~mylogin() override;

  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL2;
  static const long ID_LEGACY_BOX;
  static const long ID_TIMER1;

  mylogin_logic& logic() { return *logic_; }

private:
  void do_login(wxCommandEvent& event);
  void on_timer(wxTimerEvent& event);
  void on_close(wxCloseEvent& event);
  void apply(const action_result& r);

  mylogin_layout layout_;
  std::optional<mylogin_logic> logic_;
  wxTimer timer_;
};

int show_mylogin(wxWindow* parent, login_env& env);
