// The first-run set-up. Build it (the constructor draws and records the new
// salt), show it modally and destroy it; ShowModal() is 1 when the
// passphrase is set and the store moved to its key, 0 otherwise, wxID_CANCEL
// after the close box. hatching_logic.h holds what it decides. Main thread
// only.
//
// show_hatching(parent, env) builds it with id -1 at the default place and
// size, shows it, destroys it and returns its result.
#pragma once

#include <optional>

#include <wx/dialog.h>

#include "login/hatching_layout.h"
#include "login/hatching_logic.h"

class hatching : public wxDialog {
public:
  hatching(wxWindow* parent, login_env& env, wxWindowID id = -1,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~hatching() override;

  static const long ID_STATICTEXT3;
  static const long ID_STATICTEXT4;
  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_STATICTEXT2;
  static const long ID_TEXTCTRL2;
  static const long ID_STATICTEXT5;
  static const long ID_SALT_INI;
  static const long ID_BUTTON1;

  hatching_logic& logic() { return *logic_; }

private:
  void hatch_and_imprint(wxCommandEvent& event);
  void on_close(wxCloseEvent& event);
  void apply(const action_result& r);

  hatching_layout layout_;
  std::optional<hatching_logic> logic_;
};

int show_hatching(wxWindow* parent, login_env& env);
