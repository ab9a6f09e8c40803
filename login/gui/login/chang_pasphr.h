// The passphrase change. Build it with the main window as parent: the
// constructor runs the inactivity guard first, and when the guard refuses
// ShowModal() returns 0 at once without showing anything. Otherwise
// ShowModal() is 1 after a completed change, 0 after "Cancel/exit" or a
// failed change of the store, wxID_CANCEL after the close box.
// chang_pasphr_logic.h holds what it decides. Main thread only.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "login/chang_pasphr_layout.h"
#include "login/chang_pasphr_logic.h"

class changPasphr : public wxDialog {
public:
  changPasphr(wxWindow* parent, login_env& env, std::function<bool()> check_armed,
              wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
  ~changPasphr() override;

  int ShowModal() override;
  bool opened() const { return opened_; }
  chang_pasphr_logic& logic() { return logic_; }

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL2;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL3;
  static const long ID_BUTTON2;
  static const long ID_BUTTON3;
  static const long ID_STATICTEXT5;
  static const long ID_TEXTCTRL5;
  static const long ID_STATICTEXT4;
  static const long ID_SPINCTRL1;

private:
  void on_exit(wxCommandEvent& event);
  void change_pasphr(wxCommandEvent& event);
  void new_salt(wxCommandEvent& event);
  void on_close(wxCloseEvent& event);
  void apply(const action_result& r);

  chang_pasphr_logic logic_;
  chang_pasphr_layout layout_;
  bool opened_ = false;
};
