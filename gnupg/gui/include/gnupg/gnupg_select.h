// The version choice: which installed GnuPG executable the front end runs.
//
// gnupg_select(env, parent, id, pos, size): probes and relabels as
// gnupg_select_logic (gnupg/gnupg_select_logic.h) says; the caller shows it
// modally and destroys it. ShowModal() is 1 (gpg), 2 (gpg2), 10 (disable
// GnuPG) or 0 (Cancel, or OK with nothing selected); the close box gives
// wxID_CANCEL, which callers treat like 0. Main thread only.
#pragma once

#include <wx/dialog.h>

#include "gnupg/gnupg_select_layout.h"
#include "gnupg/gnupg_select_logic.h"

class gnupg_select : public wxDialog {
public:
  gnupg_select(gpg_env& env, wxWindow* parent, wxWindowID id = -1,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gnupg_select() override;

  static const long ID_STATICTEXT1;
  static const long ID_CHOICE1;
  static const long ID_BUTTON1;
  static const long ID_BUTTON2;

private:
  void gnupg_select_pick(wxCommandEvent& event);
  void gnupg_select_ok(wxCommandEvent& event);
  void gnupg_select_cancel(wxCommandEvent& event);
  void finish(int code);

  gnupg_select_layout layout_;
  gnupg_select_logic logic_;
};

// The passphrase prompt of the runner in the program: pw_request, modal,
// without parent, destroyed afterwards.
void show_gpg_prompt(const wxString& prompt, wxString& result);
