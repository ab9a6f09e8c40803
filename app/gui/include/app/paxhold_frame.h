// The program's main window. Its constructor builds the window (title,
// icon, background picture, menu bar, status bar), binds the menu entries to
// the menu_controller and runs the start-up (startup_sequence); a failed
// start-up requests the window's close. Closing the window in any way (the
// menu's "Logout and Quit", the close box, the window manager) after a
// complete start-up writes "/settings.txt" once. The destructor stores the
// random pool (when it is initialised and somebody is logged in).
//
// Everything the window wires together comes in through frame_services: the
// program passes the real layers (app_wiring.h), tests their fakes.
// Pictures are read from the working folder; a missing or unreadable
// picture leaves the window without it and shows no message.
#pragma once

#include <array>
#include <functional>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/statusbr.h>

#include "app/context.h"
#include "app/host.h"
#include "app/menu.h"
#include "app/startup.h"

class paxholdFrame;

struct frame_services {
  program_context& ctx;
  file_system& fs;
  environment& env;
  pool_service& pool;
  login_service& login;
  domain_services& domains;
  std::function<bool()> check_armed;
  // The domain list's MAC question, with the main window as parent.
  std::function<int(wxWindow* parent)> dom_mac;
  // The tools of the menu entries, made once the window exists (their
  // dialogs take it as parent). Entries left empty stay disabled.
  std::function<menu_tools(paxholdFrame& frame)> make_tools;
};

class paxholdFrame : public wxFrame {
public:
  static constexpr int client_width = 532;
  static constexpr int client_height = 323;
  static constexpr int picture_width = 536;
  static constexpr int picture_height = 328;
  static constexpr int font_points = 9;
  static const wxColour background;

  // Picture files in the working folder.
  static constexpr const char* icon_png = "./quilmk_icon.png";
  static constexpr const char* icon_xpm = "quilmk_icon.xpm";
  static constexpr const char* background_png = "./elliptic_m5_p4_360e_a.png";

  // Identifiers: the background picture, every menu entry (and submenu) in
  // menu order, the status bar.
  static const long ID_STATICBITMAP2;
  static const long ID_STATUSBAR1;
  static long entry_id(menu_entry e);
  static long submenu_id_of(submenu_id s);

  paxholdFrame(wxWindow* parent, wxWindowID id, frame_services& services);
  ~paxholdFrame() override;

  program_context& context() { return s_.ctx; }
  menu_controller& controller() { return *controller_; }
  const startup_outcome& startup_result() const { return outcome_; }
  wxMenuItem* item(menu_entry e) const;

  // Applies the controller's enabled state to every entry.
  void refresh_entries();
  // Asks for the window's close (not forced); it is destroyed at idle time.
  void request_close();

private:
  void build_window();
  void build_menu_bar();
  void build_status_bar();
  void bind_entries();
  void set_icon_from_png();
  void set_icon_from_xpm();
  void run_startup();
  void store_settings();
  void on_close(wxCloseEvent& event);

  frame_services& s_;
  std::unique_ptr<menu_controller> controller_;
  std::array<wxMenuItem*, menu_entry_count> items_{};
  wxStaticBitmap* picture_ = nullptr;
  wxStatusBar* status_ = nullptr;
  startup_outcome outcome_;
  bool startup_done_ = false;
  bool settings_stored_ = false;
};
