// Fixtures of the verification tests: the key tests' folders, store, login
// key and domains, the verification env over fields in memory, a synchronous
// or real thread runner, scripted file and key choosers, and documents with
// their ".ecsg" signature files made by the signing routine and the
// signature writer.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "keys/key_loaders.h"
#include "keys/load_save_pub_logic.h"
#include "keys_test_util.h"
#include "signing/signature_text.h"
#include "signing/verify_logic.h"
#include "testsupport/test_pool.h"

namespace verify_test {

using namespace keys_test;
using signing::field_store;
using signing::verify_field;
using signing::verify_logic;
namespace vt = signing::verify_text;

// One message as the reporter saw it: kind ("news", "thrown N", "box",
// "question") and text.
struct shown_message {
  std::string kind;
  std::string text;
  bool operator==(const shown_message& o) const { return kind == o.kind && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const shown_message& m) {
  return os << m.kind << ": " << m.text;
}

class verify_case : public keys_case {
protected:
  void SetUp() override {
    keys_case::SetUp();
    put_store({key_on(cur, 2, "alice", "Alice A")});
    signer_d.from_hex("3c1f0a9e5d7b2c4e6f8a1b3d5c7e9f0a2b4c6d8e0f1a3b5c7d9e1f2a3b4c5d6e");
    public_point(cur, signer_d, signer_Q);
    // The shown key starts as a real one, so the store is not asked.
    pubky_set(cur_pubkey, signer_Q, cur.name, "signer", "Sig_Ner");
  }

  // Q := d·G on the domain.
  static void public_point(const ell_domain& d, const longnumber& k, ellpoint& Q) {
    ellpt_copy(Q, d.G);
    longnumber c;
    c.copy(const_cast<longnumber&>(k), false);
    ell_mult(Q, c, d, 1);
  }

  // A document of `n` seeded bytes.
  wxString document(const std::string& name, std::size_t n, std::uint64_t seed = 3) {
    put(path(name), seeded_bytes(n, seed));
    return wpath(name);
  }

  // The signature text of the file by the signing routine (deterministic
  // k), written beside it as name + ".ecsg".
  std::string sign(const std::string& name, const char* hash = "sha2") {
    longnumber r, s;
    wxString h = hash;
    wxString word = "fixture";
    EXPECT_EQ(ell_sign_file(wpath(name), cur, signer_d, r, s, h, 0, 1, &word, pool_.get()), 0);
    std::string text;
    EXPECT_TRUE(signing::signature_text(cur.name, r, s, h, text));
    put(path(name + ".ecsg"), text);
    return text;
  }

  // The fields as the dialog shows them for document `name` and the signer.
  void show(const std::string& name) {
    fields[verify_field::document] = wpath(name);
    fields[verify_field::signature] = wpath(name + ".ecsg");
    type_key(cur.name, signer_Q);
  }
  void type_key(const wxString& domain, ellpoint& Q) {
    fields[verify_field::key_domain] = domain;
    fields[verify_field::ax] = hex(Q.x);
    fields[verify_field::ay] = hex(Q.y);
  }
  static wxString hex(longnumber& n) {
    wxString h;
    n.to_hex(h, false);
    return h;
  }

  // Builds the logic and opens it (the guard passing).
  verify_logic& open_logic() {
    logic = std::make_unique<verify_logic>(venv);
    EXPECT_TRUE(logic->open());
    rep.clear();
    return *logic;
  }

  // Every message since the last clear, in order.
  std::vector<shown_message> shown() const {
    std::vector<shown_message> out;
    for (const auto& e : rep.log) {
      std::string kind;
      switch (e.how) {
        case recording_reporter::entry::news: kind = "news"; break;
        case recording_reporter::entry::thrown: kind = "thrown " + std::to_string(e.seconds); break;
        case recording_reporter::entry::box: kind = "box"; break;
        case recording_reporter::entry::question: kind = "question"; break;
        default: kind = "other"; break;
      }
      out.push_back({kind, std::string(e.text.utf8_str())});
    }
    return out;
  }
  static shown_message news(const char* t) { return {"news", t}; }
  static shown_message thrown(const char* t, int s) { return {"thrown " + std::to_string(s), t}; }
  static shown_message box(const char* t) { return {"box", t}; }

  wxString result() { return fields[verify_field::result]; }

  longnumber signer_d{8, true};
  ellpoint signer_Q;
  testsupport::test_pool pool_{11};
  field_store fields;
  signing::recording_runner runner;
  wxString def_pubkey = "signer";
  wxString last_docdir;
  wxString docpath = "/docs";
  bool armed = true;
  int guard_runs = 0;
  std::deque<wxString> chosen_files;
  std::vector<signing::file_request> requests;
  std::function<void(ell_pubkey&)> key_chooser;
  std::vector<wxString> loads;
  bool load_result = false;
  signing::verify_env venv{
      env,
      def_pubkey,
      last_docdir,
      docpath,
      [this] {
        ++guard_runs;
        return armed;
      },
      [this](const signing::file_request& q) {
        requests.push_back(q);
        if (chosen_files.empty()) return wxString();
        wxString f = chosen_files.front();
        chosen_files.pop_front();
        return f;
      },
      [this](ell_pubkey& k) {
        if (key_chooser) key_chooser(k);
      },
      [this](ell_pubkey& k, const wxString& id) {
        loads.push_back(id);
        if (load_result) pubky_set(k, signer_Q, cur.name, id, "Loaded_Key");
        return load_result;
      },
      runner.port(),
      fields.port()};
  std::unique_ptr<verify_logic> logic;
};

}  // namespace verify_test
