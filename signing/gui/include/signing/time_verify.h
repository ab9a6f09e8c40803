// The timestamp checker: splits a "<file>.ects", recomputes its digest from
// the stamped file and the time part, verifies the signature with the
// chosen public key and shows the statement
// (signing/time_verify_logic.h holds what each action does).
//
// time_verify(parent, env, keys, id): starts on cur_pubkey and loads no
// default key; when the guard refuses at construction ShowModal returns
// wxID_CANCEL at once. The env's empty file-chooser and key-chooser ports
// are filled with the toolkit's file selector and the public-key chooser
// (LoadEllKey on `keys`, this dialog its parent). Ends with 0
// (Cancel/Exit, the timer at its 11th tick with the keys wiped),
// wxID_CANCEL (close box, a refused guard). Main thread only.
#pragma once

#include <optional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "common/title_countdown.h"

#include "keys/keys_env.h"
#include "signing/time_verify_layout.h"
#include "signing/time_verify_logic.h"

class time_verify : public wxDialog {
public:
  time_verify(wxWindow* parent, const time_verify_env& env, keys_env& keys, wxWindowID id = -1);
  ~time_verify() override;

  int ShowModal() override;
  time_verify_logic& logic() { return logic_; }
  void show_fields() { push(); }

  static const wxColour rejected_colour;
  static const wxColour valid_colour;
  static const wxColour pending_colour;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT2;
  static const long ID_STAMPEE_CTRL;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT5;
  static const long ID_TIM_SIG_FIL_CTRL;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT3;
  static const long ID_TIM_INF_CTRL;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON5;
  static const long ID_STATICTEXT6;
  static const long ID_STATICTEXT7;
  static const long ID_KYID_CTRL;
  static const long ID_KYFULLNAM_CTRL;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT8;
  static const long ID_STATICTEXT9;
  static const long ID_EVALCTRL;
  static const long ID_TEXTCTRL2;
  static const long ID_TIMER1;
  static const long ID_COUNTDOWN;  // the title's countdown, once a second

private:
  void on_exit(wxCommandEvent& event);
  void pick_stamped_file(wxCommandEvent& event);
  void sel_stamp_pubkey(wxCommandEvent& event);
  void verify_stamp(wxCommandEvent& event);
  void verify_timeout(wxTimerEvent& event);
  void pull();
  void push();
  void finish(std::optional<int> code);

  time_verify_env env_;
  time_verify_layout layout_;
  time_verify_logic logic_;
  wxTimer timer_;
  title_countdown countdown_{this, int(ID_COUNTDOWN)};
  bool opened_ = false;
};
