// libFuzzer target: the verify action over any signature file text, for a
// fixed document signed with "sha2" and its signer's key in the fields.
// Promises checked: the document and the signature file are left byte for
// byte; the result field is left as it was, or says "Signature rejected" or
// "Signature Verified" on its colour; a verified signature holds the
// document's genuine r, an s that is the genuine one or its negative modulo
// q, the hash "sha2" and the domain "p256r1"; the worker is gone when the
// action returns.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "engine/pool_tap.h"
#include "fuzz_support.h"
#include "login/login_state.h"
#include "primitives/rand_pool.h"
#include "signing/signature_text.h"
#include "signing/verify_logic.h"

namespace {

using fuzz::promise;
using signing::verify_field;

constexpr std::size_t kDocumentBytes = 256;

class no_pool : public pool_tap {
public:
  bool next_byte(std::uint8_t&) override { return false; }
  bool get_bytes(std::uint8_t*, int) override { return false; }
};

wxString hex(longnumber& n) {
  wxString h;
  n.to_hex(h, false);
  return h;
}

// No byte of the file may reach a toolkit assertion.
void on_assert(const wxString&, int, const wxString&, const wxString& cond, const wxString& msg) {
  promise(false, "no toolkit assertion", std::string((cond + " " + msg).utf8_str()));
}

// The document, the signer and the action, made once per process.
struct setting {
  fuzz::fs::path doc;
  wxString wdoc;
  wxString dir;
  wxString tray;
  longnumber login_key{8, true};
  std::uint8_t logged_in = 0;
  longnumber scratch{8};
  pool_env penv{dir, login_key, logged_in, scratch};
  rand_pool pool{penv};  // never drawn from: the signature's k is deterministic
  login_state login;
  ell_domain cur;
  ell_domain stretch;
  dom_list portfolio;
  ell_privkey privkey;
  ell_pubkey pubkey;
  no_pool tap;
  keys_env keys{dir, tray, login, cur, stretch, portfolio, privkey, pubkey, tap};
  wxString def_pubkey = "signer", last_docdir, docpath;
  signing::field_store fields;
  signing::recording_runner runner;
  signing::verify_env venv{keys, def_pubkey, last_docdir, docpath, nullptr, nullptr, nullptr,
                           nullptr, runner.port(), fields.port()};
  std::unique_ptr<signing::verify_logic> logic;
  longnumber r, s, neg_s;
  std::string genuine;  // the signature text as written
  ellpoint Q;

  setting() {
    fuzz::init_toolkit();
    wxSetAssertHandler(&on_assert);
    doc = fuzz::work_dir::get() / "doc.bin";
    wdoc = wxString::FromUTF8(doc.string());
    dir = wxString::FromUTF8(fuzz::work_dir::get().path().string());
    tray = dir + "/";
    fuzz::put(doc, fuzz::seeded_bytes(kDocumentBytes, 5));
    longnumber d(8, true);
    d.from_hex("1f2e3d4c5b6a79880123456789abcdef0fedcba98765432112233445566778");
    ellpt_copy(Q, cur.G);
    longnumber k;
    k.copy(d, false);
    ell_mult(Q, k, cur, 1);
    wxString h = "sha2";
    wxString word = "fuzz";
    promise(ell_sign_file(wdoc, cur, d, r, s, h, 0, 1, &word, pool) == 0, "the fixture signs");
    promise(signing::signature_text(cur.name, r, s, h, genuine), "the fixture's text");
    neg_s.copy(cur.q, false);
    neg_s.subtrnum(s, 0);
    promise(ell_verify_file(wdoc, cur, Q, r, neg_s, h, 0), "(r, q - s) verifies too");
    pubky_set(pubkey, Q, cur.name, "signer", "Fuzz_Signer");
    logic = std::make_unique<signing::verify_logic>(venv);
    promise(logic->open(), "the action opens");
  }
};

setting& the_setting() {
  static setting s;
  return s;
}

bool same_number(longnumber& a, longnumber& b) { return hex(a) == hex(b); }



}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setting& g = the_setting();
  fuzz::recording_reporter rep;
  const fuzz::fs::path sig = fuzz::work_dir::get() / "doc.bin.ecsg";
  fuzz::put(sig, data, size);
  const fuzz::snapshot before = fuzz::take_snapshot(fuzz::work_dir::get().path());

  g.fields[verify_field::document] = g.wdoc;
  g.fields[verify_field::signature] = wxString::FromUTF8(sig.string());
  g.fields[verify_field::key_domain] = g.cur.name;
  g.fields[verify_field::ax] = hex(g.Q.x);
  g.fields[verify_field::ay] = hex(g.Q.y);
  g.fields[verify_field::result] = signing::verify_text::not_evaluated;
  g.fields.colour = signing::kPendingColour;
  g.runner.events.clear();

  promise(g.logic->ecsg_verify() == std::nullopt, "the action keeps the dialog open");
  promise(g.logic->ver_thread() == nullptr, "no worker after the action");
  promise(!g.runner.pending(), "every started worker was joined");
  promise(fuzz::take_snapshot(fuzz::work_dir::get().path()) == before,
          "document and signature file unchanged");

  const wxString result = g.fields[verify_field::result];
  const bool verified = result == signing::verify_text::verified;
  const bool rejected = result == signing::verify_text::rejected;
  const bool left = result == signing::verify_text::not_evaluated;
  promise(verified || rejected || left, "a known result", rep.all());
  if (verified) promise(g.fields.colour == signing::kValidColour, "verified on green");
  if (rejected) promise(g.fields.colour == signing::kRejectedColour, "rejected on red");
  if (left) promise(g.fields.colour == signing::kPendingColour, "an early stop leaves the colour");

  if (size == g.genuine.size() && std::equal(data, data + size, g.genuine.begin()))
    promise(verified, "the genuine signature verifies", rep.all());
  if (verified) {
    std::FILE* f = std::fopen(sig.c_str(), "rb");
    promise(f != nullptr, "the signature file reopens");
    const signing::signature_read read = read_signature(f, signing::kVerifierWidths);
    std::fclose(f);
    longnumber r, s;
    promise(read.ok() && read.numbers(r, s), "a verified signature was read in full");
    promise(same_number(r, g.r), "a verified r is the genuine one", rep.all());
    promise(same_number(s, g.s) || same_number(s, g.neg_s), "a verified s is genuine");
    promise(read.hash_name() == "sha2" && read.domain_name() == "p256r1",
            "a verified signature names the signer's hash and domain");
  }
  return 0;
}

// The program's signature text for the fixture and variants of it.
void fuzz_write_seeds(const std::string& dir) {
  setting& g = the_setting();
  const fuzz::fs::path out(dir);
  std::string crlf;
  for (char c : g.genuine) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string no_hash = g.genuine.substr(0, g.genuine.find("\nHash: "));
  std::string upper = g.genuine;
  upper.replace(upper.find("sha2"), 4, "SHA2");
  std::string gruvs = g.genuine;
  gruvs.replace(gruvs.find("sha2"), 4, "Gruvs_l");
  std::string long_domain = g.genuine;
  long_domain.replace(8, 6, std::string(51, 'p'));
  std::string other_domain = g.genuine;
  other_domain.replace(8, 6, "stretch_253");
  fuzz::put(out / "genuine", g.genuine);
  fuzz::put(out / "crlf", crlf);
  fuzz::put(out / "no_hash", no_hash);
  fuzz::put(out / "upper_hash", upper);
  fuzz::put(out / "gruvs_l", gruvs);
  fuzz::put(out / "long_domain", long_domain);
  fuzz::put(out / "other_domain", other_domain);
  std::string non_ascii = g.genuine;
  non_ascii.insert(non_ascii.find(" r: ") + 5, "\xc3\xa9\xff");
  fuzz::put(out / "empty", std::string());
  fuzz::put(out / "non_ascii_r", non_ascii);
}
