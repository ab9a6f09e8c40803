// The windows of the two key managers and of key generation: each moves
// values between its controls and its logic class (gpg_manag_priv_logic.h,
// gpg_add_pub_logic.h, gpg_new_key_logic.h) and forwards its events. Built
// anew for each use, shown modally, destroyed by the opener. Main thread.
//
// gpg_manag_priv(env, parent, ...): ShowModal() is 1 after "Exit", a
//   double-click or "Select for\nsigning"; wxID_CANCEL from the close box,
//   and at once, without showing, when no private key exists.
// gpg_add_pub(env, parent): ShowModal() is 1 after "Exit\nUse sel. key" or a
//   double-click; 0 at the first tick of its 1-second timer when no public
//   key exists; wxID_CANCEL from the close box.
// gpg_new_keyDialog(gpg, parent, ...): ShowModal() is 1 when a key was made,
//   0 after "Cancel/Exit" or a failed run, wxID_CANCEL from the close box.
// show_key_file_chooser(request): the toolkit's open or save chooser
//   (without an overwrite question), no parent; an empty text on cancel.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "gnupg/gpg_add_pub_logic.h"
#include "gnupg/gpg_manag_priv_logic.h"
#include "gnupg/gpg_new_key_logic.h"
#include "gnupg/key_manager_layout.h"

class gpg_manag_priv : public wxDialog {
public:
  gpg_manag_priv(key_manager_env env, wxWindow* parent, wxWindowID id = -1,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gpg_manag_priv() override;
  int ShowModal() override;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON5;
  static const long ID_LISTBOX1;
  static const long ID_BUTTON4;
  static const long ID_BUTTON3;
  static const long ID_BUTTON6;
  static const long ID_BUTTON2;

private:
  void gpg_priv_use(wxCommandEvent& event);
  void gpg_priv_select_sign(wxCommandEvent& event);
  void gpg_priv_delete_sel(wxCommandEvent& event);
  void gpg_priv_export_sel(wxCommandEvent& event);
  void gpg_priv_load_file(wxCommandEvent& event);
  void gpg_priv_make_new(wxCommandEvent& event);
  void apply(const list_action& a);

  gpg_env& gpg_;
  gpg_manag_priv_layout layout_;
  gpg_manag_priv_logic logic_;
  bool closed_at_open_ = false;
};

class gpg_add_pub : public wxDialog {
public:
  gpg_add_pub(key_manager_env env, wxWindow* parent);
  ~gpg_add_pub() override;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_BUTTON5;
  static const long ID_LISTBOX1;
  static const long ID_BUTTON4;
  static const long ID_BUTTON2;
  static const long ID_BUTTON3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON6;
  static const long ID_STATICTEXT3;
  static const long ID_TIMER1;

private:
  void gpg_pub_use(wxCommandEvent& event);
  void gpg_pub_tick(wxTimerEvent& event);
  void gpg_pub_load_file(wxCommandEvent& event);
  void gpg_import_text(wxCommandEvent& event);
  void gpg_pub_delete_sel(wxCommandEvent& event);
  void gpg_pub_export_sel(wxCommandEvent& event);
  void gpg_pub_sign_sel(wxCommandEvent& event);
  void apply(const list_action& a);

  gpg_add_pub_layout layout_;
  gpg_add_pub_logic logic_;
  wxTimer timer_;
};

class gpg_new_keyDialog : public wxDialog {
public:
  gpg_new_keyDialog(gpg_env& gpg, wxWindow* parent, wxWindowID id = -1,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
  ~gpg_new_keyDialog() override;

  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_TEXTCTRL2;
  static const long ID_TEXTCTRL3;
  static const long ID_CHOICE1;
  static const long ID_CHOICE2;
  static const long ID_SLIDER1;
  static const long ID_TEXTCTRL4;
  static const long ID_TEXTCTRL5;
  static const long ID_BUTTON2;

private:
  void gpg_new_key_cancel(wxCommandEvent& event);
  void gpg_new_key_go(wxCommandEvent& event);
  void apply(const new_key_action& a);

  gpg_new_key_layout layout_;
  gpg_new_key_logic logic_;
};

wxString show_key_file_chooser(const file_request& request);
