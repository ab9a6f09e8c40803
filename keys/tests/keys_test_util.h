// Fixtures of the key tests: a data and key folder per test, a login key,
// the domains, keys on their curves, small locked public and private stores
// written as the store writes them, and a reporter that records the kind
// of every message with its seconds.
#pragma once

#include <atomic>
#include <cerrno>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bignum/longnumber.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "keys/keys_env.h"
#include "login/keystore.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "login/store_update.h"
#include "store_test_util.h"

namespace keys_test {

using namespace store_test;

// The reporter with the kind of each message: "news", "thrown" (with its
// seconds) or "box", in order.
class kind_reporter : public recording_reporter {
public:
  int news(const wxString& text) override {
    kinds.push_back("news");
    recording_reporter::news(text);
    if (while_shown) while_shown(text);
    return 1;
  }
  int thrown(const wxString& text, int seconds) override {
    kinds.push_back("thrown " + std::to_string(seconds));
    recording_reporter::thrown(text, seconds);
    if (while_shown) while_shown(text);
    return 1;
  }
  int box(const wxString& text) override {
    kinds.push_back("box");
    recording_reporter::box(text);
    if (while_shown) while_shown(text);
    return 1;
  }
  // Runs while a box is open (as a timer tick would arrive then).
  std::function<void(const wxString&)> while_shown;
  void clear() {
    recording_reporter::clear();
    kinds.clear();
  }
  // The kind of the first message with this text, "" when none.
  std::string kind_of(const wxString& text) const {
    const std::vector<wxString> shown = messages();
    for (std::size_t i = 0; i < shown.size() && i < kinds.size(); ++i)
      if (shown[i] == text) return kinds[i];
    return std::string();
  }
  std::vector<std::string> kinds;
};

// The kind the "Message" box is recorded with.
inline const std::string message_box_kind = "box";

struct stored_key {
  std::string id, holder, domain, x, y;
};

inline std::string hex_of(longnumber& n) {
  wxString h;
  n.to_hex(h, false);
  return h.ToStdString();
}

// The forced failures of a store change.
enum class fault { tampered_mac, read_only_folder, second_rename };

// Atomic: the changed files are locked side by side.
inline std::atomic<int>& renames_seen() {
  static std::atomic<int> n{0};
  return n;
}
// The commit's second rename fails as a failing disk would. Only renames
// onto the store's locked copies count (the commit names its targets); the
// staged outputs of the steps before it carry hidden work names.
inline int fail_second_rename(store_io::step_kind kind, const std::string& path) {
  if (kind != store_io::step_kind::rename) return 0;
  const std::string::size_type slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto ends = [&name](const std::string& tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (name.empty() || name[0] == '.' || (!ends("_c3") && !ends("_cph"))) return 0;
  return ++renames_seen() == 2 ? EIO : 0;
}

// While alive: the data folder read-only (also to root), or the commit's
// second rename failing. The tampered MAC is set up by the fixture.
class fault_scope {
public:
  fault_scope(fault f, const fs::path& dir) {
    if (f == fault::read_only_folder) ro_ = std::make_unique<read_only_folder>(dir);
    if (f == fault::second_rename) {
      renames_seen() = 0;
      store_io::set_step_hook(fail_second_rename);
    }
  }
  ~fault_scope() { store_io::set_step_hook(nullptr); }

private:
  permission_checks_on checks_;
  std::unique_ptr<read_only_folder> ro_;
};

class keys_case : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    make_key(login.login_key, 4242);
    login.logged_in = 1;
    tray = wdir_ + "/";
    dom_stretch253(other);
    domlist_add(portfolio, &cur, 0);
    domlist_add(portfolio, &other, 0);
  }
  void TearDown() override {
    domlist_free(portfolio);
    folder_test::TearDown();
  }

  // k·G on the domain as a stored key.
  stored_key key_on(const ell_domain& d, int k, const std::string& id,
                    const std::string& holder) {
    ellpoint P;
    ellpt_copy(P, d.G);
    ellpoint G;
    ellpt_copy(G, d.G);
    for (int i = 1; i < k; ++i) ellpt_add(P, G, d);
    return {id, holder, std::string(d.name.utf8_str()), hex_of(P.x), hex_of(P.y)};
  }
  static std::string names_text(const std::vector<stored_key>& keys) {
    std::string s;
    for (const stored_key& k : keys)
      s += pub_name_record(wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder));
    return s;
  }
  static std::string keys_text(const std::vector<stored_key>& keys) {
    std::string s;
    for (const stored_key& k : keys)
      s += pub_key_record(wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder),
                          wxString::FromUTF8(k.domain), k.x, k.y);
    return s;
  }
  // Writes the plain file and locks it as the store does.
  void put_locked(store_file f, const std::string& text) {
    const wxString p = store_path(wdir_, f);
    put_text(p.ToStdString(), text);
    seeded_tap tap(99);
    if (f == store_file::pub_keys)
      ASSERT_TRUE(lock_file_cph(tap, wdir_, p, login.login_key, "W_ryo_9h", false));
    else
      ASSERT_TRUE(lock_file(tap, p, login.login_key, "Yeffg_7_1", false));
  }
  // A public pair from keys, and blank private files.
  void put_store(const std::vector<stored_key>& keys) {
    put_locked(store_file::pub_names, names_text(keys));
    put_locked(store_file::pub_keys, keys_text(keys));
    put_locked(store_file::priv_names, "  ");
    put_locked(store_file::priv_keys, "  ");
  }
  // The plain text of a locked store file (read-only access).
  std::string plain_of(store_file f) {
    store_env store{wdir_, login, pool};
    store_access a(store, f, store_access::mode::read_only);
    EXPECT_TRUE(a.unlocked());
    return get_text(a.path().ToStdString());
  }
  // The four locked files and nothing else.
  std::vector<std::string> store_listing() const {
    return {"e_ell_Keyfile.kyf_cph", "e_ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3",
            "ell_knamfile.knf_c3"};
  }
  void tamper(const std::string& file) {
    bytes b = get(path(file));
    b.back() ^= 1;
    put(path(file), b);
  }

  kind_reporter rep;
  login_state login;
  seeded_tap pool{7};
  wxString tray;
  ell_domain cur;  // p256r1
  ell_domain other;
  dom_list portfolio;
  ell_privkey cur_privkey;
  ell_pubkey cur_pubkey;
  keys_env env{wdir_, tray, login, cur, other, portfolio, cur_privkey, cur_pubkey, pool};
};

}  // namespace keys_test
