// The key pair editor: makes, shows, loads, stores and exports the user's
// own key pair, working directly on cur_privkey. Show it modally; every way
// of ending it ("Cancel/Exit", the close box, the idle timer, a refused
// guard) is a close request, so ShowModal gives the toolkit's cancel code.
// When the guard refuses at construction ShowModal returns at once.
// ellip_ky_sav_logic.h holds what it decides; this class copies the
// controls into the logic's fields before an action and shows them after
// it. Main thread only.
#pragma once

#include <functional>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "ecc/random_range.h"
#include "keys/ellip_ky_sav_layout.h"
#include "keys/ellip_ky_sav_logic.h"

struct ellip_ky_sav_env {
  keys_env& keys;
  wxString& key_tray_dir;  // the program's key folder (keys.key_tray_dir is the same string)
  std::function<bool()> check_armed;
  scalar_fill fill_lonu;   // rand_pool::fill_lonu of the program's pool
  // DomainSelector, modal, with the editor as parent: its result.
  std::function<int(wxWindow* parent)> select_domain;
};

class ellip_ky_sav : public wxDialog {
public:
  ellip_ky_sav(wxWindow* parent, ellip_ky_sav_env env, wxWindowID id = -1);
  ~ellip_ky_sav() override;

  int ShowModal() override;
  ellip_ky_sav_logic& logic() { return logic_; }
  wxTimer& idle_timer() { return timer_; }

  void get_priv_d(wxCommandEvent& event);
  void on_cancel_exit(wxCommandEvent& event);
  void on_export_pub(wxCommandEvent& event);
  void on_show_privkey(wxCommandEvent& event);
  void on_load_stored_key(wxCommandEvent& event);
  void on_make_new_key(wxCommandEvent& event);
  void on_store_internally(wxCommandEvent& event);
  void on_store_public(wxCommandEvent& event);
  void on_export_secret_key(wxCommandEvent& event);
  void on_import(wxCommandEvent& event);

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT11;
  static const long ID_STATICTEXT10;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL1;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_STATICTEXT4;
  static const long ID_TEXTCTRL3;
  static const long ID_STATICTEXT9;
  static const long ID_TEXTCTRL7;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL4;
  static const long ID_BUTTON9;
  static const long ID_BUTTON6;
  static const long ID_BUTTON4;
  static const long ID_STATICTEXT6;
  static const long ID_STATICTEXT7;
  static const long ID_TEXTCTRL5;
  static const long ID_STATICTEXT8;
  static const long ID_TEXTCTRL6;
  static const long ID_BUTTON5;
  static const long ID_CHECKBOX1;
  static const long ID_BUTTON2;
  static const long ID_CHECKBOX2;
  static const long ID_BUTTON3;
  static const long ID_BUTTON8;
  static const long ID_BUTTON10;
  static const long ID_BUTTON7;
  static const long ID_TIMER1;

private:
  void kysav_timeout(wxTimerEvent& event);
  void on_typed(wxCommandEvent& event);
  void on_close(wxCloseEvent& event);
  void run(ellip_ky_sav_logic::outcome (ellip_ky_sav_logic::*action)());
  void pull();
  void push();

  ellip_ky_sav_env env_;
  ellip_ky_sav_layout layout_;
  ellip_ky_sav_logic logic_;
  wxTimer timer_;
  bool opened_ = false;
  bool closing_ = false;
};
