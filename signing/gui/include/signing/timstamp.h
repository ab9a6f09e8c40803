// The timestamp maker: states that a file existed in its present form at
// a local time, for a client, and signs that statement with the stamper's
// private key into "<file>.ects" (signing/timstamp_logic.h holds what each
// action does).
//
// timstamp(parent, env, keys): built with id -1 and the default position
// and size whatever the caller passes; when the guard refuses at
// construction ShowModal returns 0 at once. The env's empty file-chooser
// and key-chooser ports are filled with the toolkit's file selector and
// the private-key chooser (ellky_load1 on `keys`, this dialog its parent).
// Ends with 0 (Cancel/Exit, the timer at its 11th tick with the keys
// wiped, a refused guard at "Select Private Key"); the close box as a
// cancel. Main thread only.
#pragma once

#include <optional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "common/title_countdown.h"

#include "keys/keys_env.h"
#include "signing/timstamp_layout.h"
#include "signing/timstamp_logic.h"

class timstamp : public wxDialog {
public:
  timstamp(wxWindow* parent, const timstamp_env& env, keys_env& keys, wxWindowID id = -1);
  ~timstamp() override;

  int ShowModal() override;
  timstamp_logic& logic() { return logic_; }
  // Shows the logic's fields in the controls (after a direct logic call).
  void show_fields() { push(); }

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_STAMPEE_CTRL;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT5;
  static const long ID_TIM_SIG_FIL_CTRL;
  static const long ID_STATICTEXT3;
  static const long ID_TIM_INF_CTRL;
  static const long ID_BUTTON4;
  static const long ID_STATICTEXT10;
  static const long ID_CLI_NAM;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT11;
  static const long ID_COMM_CTRL;
  static const long ID_TEXTCTRL3;
  static const long ID_STATICTEXT6;
  static const long ID_BUTTON5;
  static const long ID_STATICTEXT9;
  static const long ID_KYID_CTRL;
  static const long ID_KYFULLNAM_CTRL;
  static const long ID_CHOICE1;
  static const long ID_STATICTEXT7;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT8;
  static const long ID_TEXTCTRL1;
  static const long ID_TEXTCTRL2;
  static const long ID_TIMER1;
  static const long ID_COUNTDOWN;  // the title's countdown, once a second

private:
  void on_exit(wxCommandEvent& event);
  void sel_stamp_file(wxCommandEvent& event);
  void make_timing_info(wxCommandEvent& event);
  void sel_stamp_key(wxCommandEvent& event);
  void do_stamping(wxCommandEvent& event);
  void stamp_timeout(wxTimerEvent& event);
  void pull();
  void push();
  void finish(std::optional<int> code);

  timstamp_env env_;
  timstamp_layout layout_;
  timstamp_logic logic_;
  wxTimer timer_;
  title_countdown countdown_{this, int(ID_COUNTDOWN)};
  bool opened_ = false;
};
