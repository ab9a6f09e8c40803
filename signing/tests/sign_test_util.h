// What the signing tests share: a fresh folder, a primed pool, the
// recording reporter, the program objects the dialog's logic works on, a
// stand-in key store (ids to seeded keys), scripted file choices, a
// counting guard and wipe, and the recording thread runner.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "bignum/longnumber.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "ecc/key_records.h"
#include "login/login_state.h"
#include "primitives/rand_pool.h"
#include "signing/sign_ellip_logic.h"
#include "signing/signature_text.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/primed_pool.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

namespace sign_test {

using namespace testsupport;

// A key of the stand-in store: d from the seed on the named domain.
struct stored_key {
  wxString holder;
  wxString domain;
  std::uint64_t seed;
};

// d in [256, q) from the seed.
inline void seeded_scalar(longnumber& d, const ell_domain& dom, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  longnumber q;
  q.copy(const_cast<longnumber&>(dom.q), false);
  q.setsize(true);
  for (;;) {
    bytes b(q.used + 8);
    for (auto& x : b) x = std::uint8_t(rng());
    d.set_bytes(b.data(), std::int32_t(b.size()));
    d.lonumod(q);
    d.setsize(true);
    if (d.used >= 2) break;
  }
}

// Q := d·G on the domain.
inline void public_point(ellpoint& Q, const longnumber& d, const ell_domain& dom) {
  ellpt_copy(Q, dom.G);
  longnumber k;
  k.copy(const_cast<longnumber&>(d), false);
  ell_mult(Q, k, dom, 1);
}

class sign_case : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    pool = primed_from_file(penv, path("seed.bin"), lcg_bytes(5000, 77), 0x5F5E1234);
    ell_domain other;
    dom_brenic768(other);
    ell_domain p256;
    domlist_add(portfolio, &p256, 0);
    domlist_add(portfolio, &other, 0);
    make_startup_placeholder(cur_privkey, cur_domain);
    store["alice"] = {"Alice_Doe", "p256r1", 11};
    store["bob"] = {"Bob_Roe", "p256r1", 12};
    store["carol"] = {"Carol", "brenic_768_1", 13};
    store["42"] = {"Real_42", "p256r1", 14};
    store["dave"] = {"Dave", "nowhere_curve", 15};
    log.clear();
  }

  // The domain of a stored key, for verification.
  void domain_of(const wxString& name, ell_domain& d) {
    if (name == cur_domain.name) {
      elldom_copy(d, cur_domain);
      return;
    }
    ASSERT_GE(domlist_fetch(portfolio, d, name), 0) << name;
  }

  // cur_privkey := the stored key of that id (as the store's loader does).
  bool load(const wxString& id) {
    ++loads;
    auto it = store.find(id);
    if (it == store.end()) return false;
    ell_domain dom;
    if (domlist_fetch(portfolio, dom, it->second.domain) < 0) {
      // Domains nowhere known: a scalar on the current domain stands in.
      elldom_copy(dom, cur_domain);
    }
    seeded_scalar(cur_privkey.d, dom, it->second.seed);
    cur_privkey.id = id;
    cur_privkey.holder = it->second.holder;
    cur_privkey.dom_name = it->second.domain;
    return true;
  }

  // The public point of a stored key.
  void public_of(const wxString& id, ellpoint& Q) {
    const stored_key& k = store.at(id);
    ell_domain dom;
    domain_of(k.domain, dom);
    longnumber d(8, true);
    seeded_scalar(d, dom, k.seed);
    public_point(Q, d, dom);
  }

  // True when the signature file of `doc` reads back with the verifier's
  // widths and verifies under the stored key `id`.
  bool verifies(const wxString& doc, const wxString& id, wxString* hash = nullptr) {
    auto f = ecc_io_open(signing::signature_path(doc));
    if (!f) return false;
    const signing::signature_read got = signing::read_signature(f.get(), signing::kVerifierWidths);
    if (!got.ok()) return false;
    longnumber r(8), s(8);
    got.numbers(r, s);
    ellpoint Q;
    public_of(id, Q);
    ell_domain dom;
    domain_of(got.domain_name(), dom);
    if (hash) *hash = got.hash_name();
    return ell_verify_file(doc, dom, Q, r, s, got.hash_name(), 0);
  }

  static std::unique_ptr<std::FILE, int (*)(std::FILE*)> ecc_io_open(const wxString& path) {
    return {std::fopen(path.utf8_str(), "rb"), [](std::FILE* f) { return f ? std::fclose(f) : 0; }};
  }

  sign_env& env() {
    if (!env_) {
      env_ = std::make_unique<sign_env>(sign_env{
          cur_privkey, cur_domain, portfolio, def_privkey, def_hash, docpath, last_docdir, *pool,
          [this](const wxString& message, const wxString& start) {
            chooser_messages.push_back(message);
            chooser_starts.push_back(start);
            return chosen_file;
          },
          [this](const wxString& message, const wxString& start) {
            chooser_messages.push_back(message);
            chooser_starts.push_back(start);
            return chosen_files;
          },
          [this](const wxString& id) { return load(id); },
          [this] {
            ++chooser_runs;
            if (on_choose_key) on_choose_key();
          },
          [this] {
            ++guards;
            if (on_guard) on_guard();
            return guard_ok;
          },
          [this] {
            ++wipes;
            wipe_keys(login, cur_privkey, cur_domain);
          },
          real_threads ? signing::joinable_thread_runner() : runner.port()});
    }
    return *env_;
  }

  // Text of a document's signature file ("" when missing).
  std::string signature_of(const wxString& doc) {
    const std::string p(signing::signature_path(doc).utf8_str());
    return file_exists(p) ? read_text(p) : std::string();
  }

  wxString doc(const std::string& name, std::size_t n = 1000, std::uint32_t seed = 5) {
    return file(name, lcg_bytes(n, seed));
  }

  longnumber login_key{8, true};
  std::uint8_t logged_in = 0;  // no pool file is read or written
  longnumber scratch{8};
  wxString secrets_dir = "unused";
  pool_env penv{secrets_dir, login_key, logged_in, scratch};
  std::unique_ptr<rand_pool> pool;

  recording_reporter log;
  login_state login;
  ell_domain cur_domain;
  dom_list portfolio;
  ell_privkey cur_privkey;
  wxString def_privkey = "alice";
  std::int32_t def_hash = -1;
  wxString docpath = "/doc/path";
  wxString last_docdir;
  std::map<wxString, stored_key> store;
  int loads = 0;

  std::optional<wxString> chosen_file;
  wxArrayString chosen_files;
  std::vector<wxString> chooser_messages;
  std::vector<wxString> chooser_starts;
  int chooser_runs = 0;
  std::function<void()> on_choose_key;
  int guards = 0;
  bool guard_ok = true;
  std::function<void()> on_guard;
  int wipes = 0;
  signing::recording_runner runner;
  bool real_threads = false;  // the program's runner instead of the recording one

private:
  std::unique_ptr<sign_env> env_;
};

}  // namespace sign_test
