// Fixtures of the decipher tests: own keys on their domains stored in a
// locked key store, cipher files written by the encipher action or put
// together from the format's building blocks (any header, inner head or body), and
// the decipher objects over them with a scripted cap question.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/report.h"
#include "common/store_io.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecrypt/deciph_logic.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/ell_decipher.h"
#include "ecrypt/ell_encipher.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/hdr_stream.h"
#include "login/keystore.h"
#include "login/locked_file.h"
#include "testsupport/bytes.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

namespace decipher_test {

using namespace testsupport;

inline std::string hex_of(longnumber& n) {
  wxString h;
  n.to_hex(h, false);
  return h.ToStdString();
}

// An own key pair: d from a seeded draw below q, Q = d·G.
struct own_key {
  longnumber d{120, true};
  ell_pubkey pub;
  wxString id, holder;
  own_key(const ell_domain& dom, std::uint64_t seed, const wxString& key_id,
          const wxString& name) {
    longnumber bound(dom.q.capacity + 2);
    bound.copy(const_cast<longnumber&>(dom.q), false);
    bound.decrement();
    seeded_tap t(seed);
    EXPECT_TRUE(draw_in_range(d, bound, t));
    longnumber dc(d.capacity + 2);
    dc.copy(d, false);
    ellpt_copy(pub.Q, dom.G);
    ell_mult(pub.Q, dc, dom, 1);
    id = key_id;
    holder = name;
    pub.id = key_id;
    pub.holder = name;
    pub.dom_name = dom.name;
  }
};

// What a cipher file put together by hand holds.
struct custom_file {
  wxString kid;                 // empty: the key's id
  wxString domnam;              // empty: the key's domain
  std::string bx_prefix;        // put in front of Bx's digits
  wxString algo = "aes";        // the header's field; empty: four fields only
  wxString body = "aes";        // the body's cipher
  bool cap = false;             // intrinsic cap for the key
  bool raw_body = false;        // the plain file enciphered without inner head
  std::string inner_name = "restored.txt";
  std::string bx_override;      // replaces Bx's digits
  std::string raw_inner;        // replaces the whole inner head
};

// brenic768, ready when the members after it are made.
struct brenic_domain : ell_domain {
  brenic_domain() { dom_brenic768(*this); }
};

class decipher_case : public folder_test {
public:
  recording_reporter rec;
  temp_folder data;  // the key store
  temp_folder src;   // plain files before encipherment
  wxString secrets = wxString::FromUTF8(data.dir().string());
  login_state login;
  seeded_tap tap{41};
  seeded_tap wtap{57};
  ell_domain cur;  // p256r1
  brenic_domain brenic;
  dom_list portfolio;
  ell_privkey cur_privkey;
  wxString def_privkey = "empty";
  bool guard_ok = true;
  int guard_calls = 0;
  int closes = 0;
  // Answers of the cap question in order (result, text, legacy); none left:
  // Abort (0). The presets it was shown with.
  struct cap_answer {
    int result;
    wxString text;
    bool legacy;
  };
  std::deque<cap_answer> cap_answers;
  std::vector<wxString> cap_presets;
  ell_encipher_env enc{cur, portfolio, tap,
                       [this] {
                         ++guard_calls;
                         return guard_ok;
                       },
                       [this](wxString& text, bool& legacy) {
                         cap_presets.push_back(text);
                         if (cap_answers.empty()) return 0;
                         const cap_answer a = cap_answers.front();
                         cap_answers.pop_front();
                         if (a.result == 1) {
                           text = a.text;
                           legacy = a.legacy;
                         }
                         return a.result;
                       }};
  store_env store{secrets, login, tap};
  ell_decipher_env env{enc, store, cur_privkey, def_privkey, [this] { ++closes; }};
  // The writer's cap key text and legacy flag.
  wxString write_cap = "intrinsic";
  bool write_legacy = false;

  void SetUp() override {
    folder_test::SetUp();
    std::uint8_t k[64];
    for (int i = 0; i < 64; ++i) k[i] = std::uint8_t(i * 29 + 3);
    login.login_key.set_bytes(k, 64);
    login.logged_in = 1;
    domlist_add(portfolio, &cur, 0);
    domlist_add(portfolio, &brenic, 0);
    make_startup_placeholder(cur_privkey, cur);
  }
  void TearDown() override {
    domlist_free(portfolio);
    folder_test::TearDown();
  }

  // The locked private pair holding these keys (domain: each key's own, or
  // `domain_override`).
  void put_store(const std::vector<const own_key*>& keys, const std::string& extra_keys = "",
                 const std::vector<wxString>& domains = {}) {
    std::string names, recs;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const own_key* k = keys[i];
      names += priv_name_record(record_form::appended, k->id, k->holder);
      longnumber dc(k->d.capacity + 8, true);
      dc.copy(const_cast<longnumber&>(k->d), false);
      wxString hex;
      EXPECT_TRUE(encode_stored_d(dc, login.login_key, hex));
      const wxString dom = i < domains.size() ? domains[i] : k->pub.dom_name;
      recs += priv_key_record(record_form::appended, k->id, k->holder, dom, hex);
    }
    recs += extra_keys;
    put_locked(store_file::priv_names, names);
    put_locked(store_file::priv_keys, recs);
  }
  void put_locked(store_file f, const std::string& text) {
    const wxString p = store_path(secrets, f);
    put_text(p.ToStdString(), text);
    seeded_tap t(99);
    ASSERT_TRUE(lock_file(t, p, login.login_key, "Yeffg_7_1", false));
  }
  // The files of the data folder.
  std::map<std::string, bytes> store_files() const { return testsupport::snapshot(data.dir()); }

  void use(own_key& k) {
    privky_set(cur_privkey, k.d, k.pub.dom_name, k.id, k.holder);
    ellpt_copy(cur_privkey.Q, k.pub.Q);
  }

  // The file `name` with `content` in the source folder.
  wxString source(const std::string& name, const std::string& content) {
    put_text(src.path(name), content);
    return src.wpath(name);
  }

  // Enciphers src/name for the key by the encipher action into out_name
  // (in the test folder).
  wxString encipher(own_key& k, const wxString& algo, bool cap, const std::string& name,
                    const std::string& content, const std::string& out_name) {
    const wxString plain = source(name, content);
    ell_encipher_env wenv{cur, portfolio, wtap, {}, [this](wxString& text, bool& legacy) {
                            text = write_cap;
                            legacy = write_legacy;
                            return 1;
                          }};
    ell_encipher_request q;
    q.file = plain;
    q.domain = k.pub.dom_name;
    q.recipient = &k.pub;
    k.pub.Q.x.to_hex(q.ax, false);
    k.pub.Q.y.to_hex(q.ay, false);
    q.algo = algo;
    q.cap = cap;
    q.output = wpath(out_name);
    ell_encipher act(wenv);
    ell_domain work;
    EXPECT_EQ(act.run(q, work), ell_encipher::enciphered) << algo;
    return wpath(out_name);
  }

  // A cipher file put together from the format's building blocks.
  wxString write_custom(own_key& k, const custom_file& c, const std::string& content,
                        const std::string& out_name) {
    ell_domain dom;
    if (k.pub.dom_name != cur.name) domlist_fetch(portfolio, dom, k.pub.dom_name);
    ellpoint B;
    secure_bytes key;
    EXPECT_TRUE(agree_file_key(dom, k.pub.Q, wtap, B, key));
    std::string header = "kid: ";
    header += (c.kid.empty() ? k.id : c.kid).ToStdString();
    header += " domnam: " + (c.domnam.empty() ? k.pub.dom_name : c.domnam).ToStdString();
    header += "\n Bx: " + c.bx_prefix + (c.bx_override.empty() ? hex_of(B.x) : c.bx_override);
    header += "\n By: " + hex_of(B.y);
    if (!c.algo.empty()) header += " algo: " + c.algo.ToStdString();
    header += " X:";
    std::string front = header;
    if (c.cap) {
      const bytes primer = seeded_bytes(cap_counter_len, 5);
      longnumber counter(cap_counter_len + 2, true);
      counter.set_bytes(primer.data(), cap_counter_len);
      secure_bytes ck;
      EXPECT_EQ(cap_prep_point(k.pub.Q, counter, cap_counter_len, ck, cap_key_len), 1);
      front.assign(reinterpret_cast<const char*>(primer.data()), primer.size());
      cap_stream st(counter, ck);
      for (char ch : header) {
        std::uint8_t s = 0;
        EXPECT_TRUE(st.next(s));
        front += char(std::uint8_t(ch) ^ s);
      }
    }
    const std::string out = path(out_name);
    put_text(out, front);
    const wxString plain = source("plain.bin", content);
    cipher_triple t;
    if (!elliptic_hdr_triple(c.body, t)) caller_triple(c.body, cipher_caller::locking, t);
    if (c.raw_body) {
      const std::string body = src.path("body");
      EXPECT_TRUE(encipher_by_algo_to(wtap, store_io::local(plain).c_str(), body.c_str(),
                                      key.data(), int(key.size()), t.rounds, t.depth, t.half, 1,
                                      c.body, false));
      put_text(out, front + get_text(body));
    } else {
      std::uint8_t rnd[30];
      EXPECT_TRUE(draw_inner_random(wtap, rnd));
      const std::string ih = !c.raw_inner.empty()
                                 ? c.raw_inner
                                 : inner_head(rnd, wxString::FromUTF8(c.inner_name.c_str()), 3);
      put_text(src.path("ih"), ih);
      EXPECT_TRUE(encipher_hdr_by_algo(wtap, wxString::FromUTF8(out), src.wpath("ih"), plain,
                                       key.data(), int(key.size()), t.rounds, t.depth, t.half,
                                       1, c.body, false));
    }
    return wxString::FromUTF8(out);
  }

  // Everything in the test folder, by name.
  std::map<std::string, bytes> files() const { return snapshot(); }
  // `after` is `before` plus exactly the named new files.
  static void expect_added(const std::map<std::string, bytes>& before,
                           const std::map<std::string, bytes>& after,
                           const std::vector<std::string>& added) {
    std::map<std::string, bytes> expect = before;
    for (const std::string& a : added) {
      auto it = after.find(a);
      ASSERT_NE(it, after.end()) << a;
      expect[a] = it->second;
    }
    std::vector<std::string> names_after, names_expect;
    for (const auto& e : after) names_after.push_back(e.first);
    for (const auto& e : expect) names_expect.push_back(e.first);
    EXPECT_EQ(names_after, names_expect);
    for (const auto& e : before) {
      auto it = after.find(e.first);
      if (it != after.end() && std::find(added.begin(), added.end(), e.first) == added.end()) {
        EXPECT_EQ(it->second, e.second) << e.first;
      }
    }
  }
  // No plain key-store file, and the locked ones as they were.
  void expect_store_intact(const std::map<std::string, bytes>& before) {
    EXPECT_FALSE(store_io::exists(store_path(secrets, store_file::priv_keys)));
    EXPECT_FALSE(store_io::exists(store_path(secrets, store_file::priv_names)));
    EXPECT_EQ(store_files(), before);
  }
};

// Alice's key alone in the store, and current.
class alice_case : public decipher_case {
public:
  own_key alice{cur, 11, "alice_key", "Alice Liddell"};

  void SetUp() override {
    decipher_case::SetUp();
    put_store({&alice});
    use(alice);
  }
};

}  // namespace decipher_test
