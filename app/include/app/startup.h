// The start-up of the program, run by the main window's constructor before
// the window is first shown, and the pool's storing at exit.
//
// startup_sequence::run(), in this order; a step that fails asks for the
// main window's close (outcome.close) and skips every later step:
//   1 data folder: "x_secrets/local.flg" in the working folder (local mode),
//     else HOME + "/.config/quilmk/x_secrets", else HOME + "/.quilmk/x_secrets",
//     else the question whose Ok creates the first of them (mode 0700) and
//     beside it the key folder HOME + "/.config/quilmk/key_tray" (0700);
//     the folder found becomes the private folder of common/file_modes.h
//     (every file the program makes in it is 0600)
//   2 key folder (not in local mode): HOME + "/.config/quilmk/key_tray/",
//     else HOME + "/.quilmk/key_tray/" (with a message), else a folder the
//     user chooses (+ "/")
//   3 login key := the bytes of "morrows"; the stretching domain and the
//     maintainer key are set up
//   4/5 login or first run, with the pool: when the passphrase check file
//     exists the login runs first and the pool is initialised after it
//     succeeded (so the pool file is read under the derived key); on a first
//     run the pool is initialised first (the set-up draws from it). After the
//     dialog the login key's buffer is locked in memory, whatever its result.
//   6 "/settings.txt" is read
//   7 the maintainer key is set up again
//   8 the domain list (domain_services::load_list, with the dialogs' dom_mac
//     question as the asker): missing file -> "Ellipse list not found." and
//     an empty list; MAC good -> read; else maintainer signature good -> MAC
//     renewed ("sha4", "Gruvs_l3") and read; else the dom_mac question
//     decides.
//
// Messages go through common/report.h; questions through startup_dialogs.
#pragma once

#include <wx/string.h>

#include "app/context.h"
#include "app/host.h"

// The questions of the start-up.
class startup_dialogs {
public:
  virtual ~startup_dialogs() = default;
  // The yes/no question with the main window as parent: 1 for Ok.
  virtual int ask_yes_no(const wxString& question) = 0;
  // The folder selector without parent and without preset folder; an empty
  // text when cancelled.
  virtual wxString choose_folder(const wxString& prompt) = 0;
  // The domain list's MAC question (main window as parent): 2 accept the
  // list, 1 check all domains, 0 run on the minimal built-in list, anything
  // else: the two program domains only.
  virtual int dom_mac() = 0;
};

// The random pool as the start-up and the shutdown use it.
class pool_service {
public:
  virtual ~pool_service() = default;
  virtual bool needs_init() = 0;
  virtual int init() = 0;                       // 1 initialised
  virtual int store(const wxString& path) = 0;  // 1 written
};

class rand_pool_service : public pool_service {
public:
  explicit rand_pool_service(rand_pool& pool) : pool_(pool) {}
  bool needs_init() override { return pool_.needs_init != 0; }
  int init() override { return pool_.init_pool(); }
  int store(const wxString& path) override { return pool_.store_pool(path); }

private:
  rand_pool& pool_;
};

// The login layer's two start-up dialogs, each shown modally with the main
// window as parent; the result is the dialog's (1 success).
class login_service {
public:
  virtual ~login_service() = default;
  virtual int run_login() = 0;      // the login dialog
  virtual int run_first_run() = 0;  // the first-run set-up
  // Settles a change of the data folder a crash cut off, before the start
  // looks at any of its files.
  virtual void repair_store() {}
};

// What the start-up needs of the curve layer.
class domain_services {
public:
  virtual ~domain_services() = default;
  virtual void set_stretch_domain() = 0;  // stretch_dom := stretchdom_253
  virtual void add_maintainer_key() = 0;  // maint_pubkey := the key of the maint_key setting
  // Step 8: the domain list's start-up load into dom_portfolio; the list
  // file's guards decide, else ask_dom_mac's answer (2 accept, 1 check all
  // domains, 0 the minimal built-in list, else the two program domains).
  virtual domlist_load_result load_list(const dom_mac_asker& ask_dom_mac) = 0;
};

struct startup_services {
  file_system& fs;
  environment& env;
  startup_dialogs& dialogs;
  pool_service& pool;
  login_service& login;
  domain_services& domains;
};

struct startup_outcome {
  bool close = false;  // the main window must close (the program ends)
  int failed_step = 0; // 1, 2, 4 or 5; 0 when the start-up ran to its end
};

class startup_sequence {
public:
  // Message durations of the start-up (seconds).
  static constexpr int local_found_seconds = 2;
  static constexpr int fatal_seconds = 10;
  static constexpr int create_failed_seconds = 8;
  static constexpr int give_up_seconds = 3;
  static constexpr int old_location_seconds = 3;
  static constexpr int aborting_seconds = 1;
  static constexpr int data_dir_mode = 0700;

  startup_sequence(program_context& ctx, startup_services services)
      : ctx_(ctx), s_(services) {}

  startup_outcome run();

  // The steps, each also usable alone.
  bool find_data_folder();
  bool find_key_folder();
  void set_placeholders();
  // Steps 4 and 5; 0 success, else the number of the failed step.
  int login_and_pool();
  domlist_load_result load_domain_list();

private:
  program_context& ctx_;
  startup_services s_;
  wxString home_;
};

// The shutdown's part: stores the pool into secrets_dir + "/randpool.rnpl"
// when it is initialised and somebody is logged in (never under a
// placeholder or wiped key). True when it was stored.
bool store_pool_at_exit(program_context& ctx, pool_service& pool);
