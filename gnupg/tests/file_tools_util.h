// The environment of the four file dialogs' logic in tests: the folders, a
// scripted chooser, a key manager that counts its openings and answers a
// set result, and a guard that says what it is told.
#pragma once

#include <vector>

#include "gnupg/gpg_file_tools.h"

namespace gnupg_test {

struct tool_env_holder {
  explicit tool_env_holder(gpg_env& gpg) : gpg_(gpg) {}

  gpg_tool_env env() {
    return gpg_tool_env{gpg_,
                        last_docdir,
                        docpath,
                        last_cipdir,
                        cryptpath,
                        [this](const file_request& r) {
                          asked.push_back(r);
                          return chosen;
                        },
                        [this] {
                          ++manager_runs;
                          if (on_manager) on_manager();
                          return manager_result;
                        },
                        [this] {
                          ++guard_runs;
                          return armed;
                        },
                        relogin_failed};
  }

  gpg_env& gpg_;
  wxString last_docdir, docpath = "/docs", last_cipdir, cryptpath = "/ciphers";
  std::vector<file_request> asked;
  wxString chosen;
  int manager_runs = 0;
  int manager_result = 1;
  std::function<void()> on_manager;
  int guard_runs = 0;
  bool armed = true;
  std::uint8_t relogin_failed = 0;
};

}  // namespace gnupg_test
