// The program objects of the timestamp maker and checker for tests: a key
// pair on p256r1, a seeded pool, a pinned clock (tests run in UTC), a
// scripted guard, file chooser and key choosers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include <wx/string.h>

#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "login/login_state.h"
#include "signing/time_verify_logic.h"
#include "signing/timstamp_logic.h"
#include "testsupport/folders.h"
#include "testsupport/test_pool.h"

namespace ts_test {

constexpr std::int64_t march_5_14_07_09 = 1709647629;  // 2024-03-05 14:07:09 UTC

inline void utc() {
  setenv("TZ", "UTC", 1);
  tzset();
}

inline wxArrayString files_of(std::initializer_list<wxString> names) {
  wxArrayString a;
  for (const wxString& n : names) a.Add(n);
  return a;
}

// A test folder with "work" (the current folder) and "docs" holding the
// stamped document `doc`.
class stamp_folders : public testsupport::folder_test {
public:
  void SetUp() override {
    folder_test::SetUp();
    std::filesystem::create_directories(dir_ / "work");
    std::filesystem::create_directories(dir_ / "docs");
    std::filesystem::current_path(dir_ / "work");
    put(path("docs/doc.txt"), "the stamped document\n");
    doc = wpath("docs/doc.txt");
  }
  std::vector<std::string> work_files() const { return testsupport::listing(dir_ / "work"); }

  wxString doc;
};

struct stamp_world {
  login_state login;
  ell_domain cur_domain;  // p256r1
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  dom_list portfolio;
  testsupport::test_pool pool{7};
  wxString last_docdir;
  wxString docpath = "/docs";
  std::int32_t def_hash = -1;
  std::int64_t now = march_5_14_07_09;
  bool armed = true;
  int guard_calls = 0;
  wxString chosen;  // what the file chooser answers
  std::function<int()> on_choose_key;
  std::function<void(ell_pubkey&)> on_choose_pubkey;
  stamp_signer sign;
  wxString data_folder;

  stamp_world() {
    utc();
    login.logged_in = 1;
    privky_from_int(cur_privkey, 1234567, cur_domain, "jr01", "Jane Roe");
    pubky_init_trivial(cur_pubkey, cur_domain);
  }

  // The public half of the current private key.
  void publish(ell_pubkey& pub) {
    pubky_set(pub, cur_privkey.Q, cur_privkey.dom_name, cur_privkey.id, cur_privkey.holder);
  }

  timstamp_env maker_env() {
    return timstamp_env{login,
                        cur_privkey,
                        cur_domain,
                        portfolio,
                        pool.get(),
                        last_docdir,
                        docpath,
                        def_hash,
                        [this] {
                          ++guard_calls;
                          return armed;
                        },
                        [this] { return now; },
                        [this](const wxString&, const wxString&) { return chosen; },
                        [this] { return on_choose_key ? on_choose_key() : 0; },
                        sign,
                        data_folder};
  }

  time_verify_env checker_env() {
    return time_verify_env{login,
                           cur_privkey,
                           cur_domain,
                           portfolio,
                           cur_pubkey,
                           pool.get(),
                           last_docdir,
                           docpath,
                           [this] {
                             ++guard_calls;
                             return armed;
                           },
                           [this](const wxString&, const wxString&) { return chosen; },
                           [this](ell_pubkey& k) {
                             if (on_choose_pubkey) on_choose_pubkey(k);
                           }};
  }
};

}  // namespace ts_test
