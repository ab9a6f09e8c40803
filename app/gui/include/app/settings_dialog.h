// The Settings dialog: the two working folders and the default cipher and
// hash, edited in memory (settings_logic holds what it decides). Build it
// with the main window as parent and show it modally; when the guard
// refuses at construction, ShowModal returns at once without showing it.
// Main thread only.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "app/context.h"
#include "app/settings_layout.h"
#include "app/settings_logic.h"

class Settings : public wxDialog {
public:
  Settings(wxWindow* parent, wxWindowID id, program_context& ctx,
           std::function<bool()> check_armed);
  ~Settings() override;

  int ShowModal() override;
  bool opened() const { return opened_; }

  static const long ID_BUTTON3;
  static const long ID_STATICTEXT2;
  static const long ID_BUTTON1;
  static const long ID_STATICTEXT1;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT3;
  static const long ID_TEXTCTRL2;
  static const long ID_BUTTON4;
  static const long ID_STATICTEXT4;
  static const long ID_CHOICE1;
  static const long ID_STATICTEXT5;
  static const long ID_CHOICE2;

private:
  void OnCancel(wxCommandEvent& event);
  void settings_exit(wxCommandEvent& event);
  void sel_sign_dir(wxCommandEvent& event);
  void sel_ciph_dir(wxCommandEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  void apply(dialog_step step);
  std::optional<wxString> choose_folder(const wxString& message, const wxString& start);

  settings_layout layout_;
  settings_logic logic_;
  bool opened_ = false;
};
