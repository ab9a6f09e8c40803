// Sign-and-encipher: round trips read back by the readers' pieces with the
// signature verified, the structure of header, inner head and compound, the
// folder afterwards, and a failure injected at every step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "common/report.h"
#include "ecrypt/sign_n_encipher.h"
#include "signing/sign_ellip_logic.h"
#include "engine/cipher_table.h"
#include "engine/stream_cnt.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"
#include "sne_test_util.h"

using namespace testsupport;
using namespace sne_test;

namespace {

// Makes the chosen engine contact fail (the n-th call of its kind, from 1).
class fault_steps : public ecipher_steps {
public:
  // Maps a kind of call to the number of the one call that fails. A kind without an entry reads as
  // 0 and never matches, because the counting starts at 1.
  std::map<std::string, int> fail_at;  // "join_ex", "join", "lock", "write"
  std::map<std::string, int> seen;

  // Counts the call first, then compares: with fail_at["write"] = 2 the first write passes, the
  // second fails and the third would pass again. Both maps keep their state between runs, so a
  // test with several runs has to clear them.
  bool pass(const std::string& kind) { return ++seen[kind] != fail_at[kind]; }
  bool join_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
               const wxString& output, const wxString& text, std::uint64_t count) override {
    // The && skips the real step when the failure is injected, so the failure comes before the
    // step touches a file.
    return pass("join_ex") && ecipher_steps::join_ex(pool, pilot, trailing, output, text, count);
  }
  bool join(const wxString& pilot, const wxString& trailing, const wxString& output) override {
    return pass("join") && ecipher_steps::join(pilot, trailing, output);
  }
  bool lock(pool_tap& pool, const wxString& path, longnumber& key, const wxString& name,
            bool progress) override {
    return pass("lock") && ecipher_steps::lock(pool, path, key, name, progress);
  }
  bool write(const wxString& path, const void* data, std::size_t n) override {
    return pass("write") && ecipher_steps::write(path, data, n);
  }
};

// Sets up a run from Alice to Bob, both on p256r1, with a second domain that is known only through
// the portfolio. Tests steer the guard, the cap question and the engine steps through members,
// then look at the folder, the messages and the two default key names.
class sign_n_encipher_test : public folder_test {
public:
  void SetUp() override {
    folder_test::SetUp();
    dom_brenic768(brenic);
    // p256r1 is the current domain, so brenic768 has to be in the portfolio for keys on it to be
    // found by name.
    domlist_add(portfolio, &brenic, 0);
    bob.as_pubkey(bob_key, "bob_key", "Bob");
    alice.as_privkey(alice_key, "alice_1", "Alice");
    rec.clear();  // the test pool's priming notes
  }
  void TearDown() override {
    domlist_free(portfolio);
    folder_test::TearDown();
  }

  sign_n_encipher_request request(const std::string& doc = "plain file.txt") {
    sign_n_encipher_request q;
    q.document = wpath(doc);
    q.output = wpath("out.ec");
    q.recipient = &bob_key;
    q.signer = &alice_key;
    // Index 1 is sha4 and index 4 is aes in the tables that sne_choices checks. The signature is
    // deterministic so that a run can be repeated byte for byte.
    q.hash = 1;
    q.cipher = 4;
    q.deterministic = true;
    return q;
  }
  sign_n_encipher::outcome run(const sign_n_encipher_request& q) {
    sign_n_encipher act(env, &steps);
    return act.run(q);
  }
  std::string all() const { return rec.all(); }
  // Moves the output into a folder of its own and reads it back there.
  read_result read(key_pair& recipient, const wxString& cap_text, key_pair& signer) {
    // The reader works on a copy in another folder, so nothing it writes there shows up in the
    // listings of the folder under test.
    temp_folder there;
    const std::string moved = there.path("out.ec");
    std::filesystem::copy_file(path("out.ec"), moved);
    read_result r;
    read_back(moved, recipient, cap_text, signer.dom, signer.Q, r);
    return r;
  }

  recording_reporter rec;
  // Members are built in the order they are declared, and enc and env are given the ones above
  // them, so cur, portfolio, tap and signer_pool must stay in front.
  ell_domain cur;  // p256r1
  ell_domain brenic;
  dom_list portfolio;
  seeded_tap tap{91};
  test_pool signer_pool{5};
  // The callbacks in enc read these through this at the time of the call, so a test can set them
  // after the fixture is built.
  bool guard_ok = true;
  int cap_answer = 1;
  wxString cap_key = intrinsic_cap_text;
  ell_encipher_env enc{cur, portfolio, tap, [this] { return guard_ok; },
                       [this](wxString& text, bool& legacy) {
                         EXPECT_EQ(text, intrinsic_cap_text);
                         EXPECT_FALSE(legacy);
                         text = cap_key;
                         return cap_answer;
                       }};
  // A successful run replaces these names with those of the keys it used; a failed one must leave
  // them as they are.
  wxString def_privkey = "old_priv", def_pubkey = "old_pub";
  sign_n_encipher_env env{enc, signer_pool.get(), def_privkey, def_pubkey};
  fault_steps steps;
  key_pair bob{false, 11}, alice{false, 12};
  ell_pubkey bob_key;
  ell_privkey alice_key;
};

}  // namespace

TEST(sne_choices, index_tables_match_the_engine_markers) {
  const char* hashes[] = {"sha2", "sha4", "JH", "skein", "Gruvs_b", "Gruvs_c", "Gruvs_d"};
  for (int i = 0; i < sne_hash_count; ++i) {
    EXPECT_EQ(sne_hash_name(i), hashes[i]);
    EXPECT_TRUE(ecdsa_hash_known(sne_hash_name(i)));
  }
  const char* ciphers[][2] = {{"Gruvs_l", "_l"},   {"Gruvs_lb", "_lb"},  {"Gruvs_lc", "_lc"},
                              {"Gruvs_ld", "_ld"}, {"aes", "_ae"},       {"threefish", "_tf"},
                              {"W_ryo_9h", "_1b"}, {"F_cnt_1c", "_1c"},  {"F_cnt_1d", "_1d"},
                              {"flightx", "_fx"},  {"chimera", "_ff"}};
  // Names and markers are checked against the list here and against the engine's own table, so an
  // index shifted in one of them is noticed.
  for (int i = 0; i < sne_cipher_count; ++i) {
    EXPECT_EQ(sne_cipher_name(i), ciphers[i][0]);
    EXPECT_STREQ(sne_cipher_marker(i), ciphers[i][1]);
    const cipher_info* c = find_cipher(sne_cipher_name(i));
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->marker, ciphers[i][1]);
  }
  // An index just outside a table, -1 or the count itself (7 hashes, 11 ciphers), gives an empty
  // name or a null marker.
  EXPECT_TRUE(sne_hash_name(-1).empty());
  EXPECT_TRUE(sne_hash_name(7).empty());
  EXPECT_TRUE(sne_cipher_name(11).empty());
  EXPECT_EQ(sne_cipher_marker(-1), nullptr);
}

TEST_F(sign_n_encipher_test, round_trip_table) {
  key_pair carol(true, 13);  // a recipient on brenic768, in the portfolio only
  ell_pubkey carol_key;
  carol.as_pubkey(carol_key, "carol_k", "Carol");
  key_pair dave(true, 14);  // a signer on brenic768
  ell_privkey dave_key;
  dave.as_privkey(dave_key, "dave_s", "Dave");
  // Each of the 11 ciphers has one row and each of the 7 hashes at least one, with the sizes 0 and
  // 1 among them. A word is given only in deterministic rows, since only there is the question
  // asked.
  struct row {
    int cipher, hash;
    bool deterministic;
    const char* word;  // null: the question cancelled
    const char* cap;   // null: plain
    std::size_t size;
    bool carol_receives, dave_signs;
    const char* doc;
  } rows[] = {
      {0, 0, true, "word", nullptr, 1000, false, false, "plain file.txt"},
      {1, 1, false, nullptr, nullptr, 0, false, false, "plain file.txt"},
      {2, 2, true, nullptr, "intrinsic", 77, true, false, "plain file.txt"},
      {3, 3, false, nullptr, nullptr, 4096, false, true, "plain file.txt"},
      {4, 4, true, "w", nullptr, 1, true, true, "a b X:c.txt"},
      {5, 5, false, nullptr, "intrinsic", 5000, false, false, "plain file.txt"},
      {6, 6, true, "another word", nullptr, 70000, false, false, "plain file.txt"},
      {7, 1, false, nullptr, nullptr, 333, true, false, "a b X:c.txt"},
      {8, 3, true, nullptr, "pass word", 12, false, false, "plain file.txt"},
      {9, 0, false, nullptr, nullptr, 100, false, true, "plain file.txt"},
      {10, 2, true, "x", "intrinsic", 0, true, false, "plain file.txt"},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(std::to_string(w.cipher) + " " + w.doc);
    const bytes plain = pattern_bytes(w.size, unsigned(w.cipher + 3));
    put(path(w.doc), plain);
    std::filesystem::remove(path("out.ec"));
    const auto before = listing();
    sign_n_encipher_request q = request(w.doc);
    q.cipher = w.cipher;
    q.hash = w.hash;
    q.deterministic = w.deterministic;
    q.cap = w.cap != nullptr;
    if (w.cap) cap_key = w.cap;
    q.recipient = w.carol_receives ? &carol_key : &bob_key;
    q.signer = w.dave_signs ? &dave_key : &alice_key;
    rec.clear();
    // Without a queued input the word question counts as cancelled, and the run still has to
    // succeed, as it does for ciphers 2 and 8.
    if (w.word) rec.inputs.push_back(wxString(w.word));
    def_privkey = "old_priv";
    def_pubkey = "old_pub";
    ASSERT_EQ(run(q), sign_n_encipher::enciphered) << all();
    const auto msgs = rec.messages();
    ASSERT_GE(msgs.size(), 3u);
    EXPECT_EQ(msgs[msgs.size() - 3], " Signature created !");
    EXPECT_EQ(msgs[msgs.size() - 2], "enciphered");
    EXPECT_EQ(msgs.back(), "concatenated signature and file successfully enciphered!");
    EXPECT_EQ(rec.seconds_of("enciphered"), 2);
    EXPECT_EQ(rec.seconds_of(msgs.back()), 10);
    EXPECT_EQ(rec.questions().size(), w.deterministic ? 1u : 0u);
    EXPECT_EQ(def_privkey, w.dave_signs ? "dave_s" : "alice_1");
    EXPECT_EQ(def_pubkey, w.carol_receives ? "carol_k" : "bob_key");
    auto after = before;
    after.push_back("out.ec");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(listing(), after);

    key_pair& recipient = w.carol_receives ? carol : bob;
    key_pair& signer = w.dave_signs ? dave : alice;
    const read_result r = read(recipient, w.cap ? wxString(w.cap) : wxString(), signer);
    EXPECT_EQ(r.kid, w.carol_receives ? "carol_k" : "bob_key");
    EXPECT_EQ(r.algo, std::string(sne_cipher_name(w.cipher).utf8_str()));
    EXPECT_EQ(r.document, plain);
    EXPECT_TRUE(r.verified);
    // Blanks and the colon become underscores in the stored name. The inner head ends at "X:", so
    // a name such as "a b X:c.txt" kept as it is would end it early.
    EXPECT_EQ(r.stored_name, std::string(w.doc) == "a b X:c.txt" ? "a_b_X_c.txt.sf"
                                                                 : "plain_file.txt.sf");
    std::filesystem::remove(path(w.doc));
  }
}

TEST_F(sign_n_encipher_test, structure_of_header_inner_head_and_compound) {
  const bytes plain = pattern_bytes(50000, 9);
  put(path("plain file.txt"), plain);
  rec.inputs.push_back(wxString("determinate"));
  ASSERT_EQ(run(request()), sign_n_encipher::enciphered) << all();

  // The same draws again: 2 name bytes, b1, b2, R8.
  seeded_tap again(91);
  std::uint8_t name_b[2], b1 = 0, b2 = 0, r8 = 0;
  ASSERT_TRUE(again.get_bytes(name_b, 2));
  ASSERT_TRUE(again.next_byte(b1) && again.next_byte(b2) && again.next_byte(r8));
  // The filler grows with the root of the random value times the document size. With b1 = 1, b2 =
  // 0 and r8 = 5, 256 * 50000 / 16003 is about 799.85, its root 28.28 is cut to 28, and z = 33.
  // The largest z for this size is 452 + 255 = 707.
  const std::uint64_t z = std::uint64_t(std::sqrt(double(256u * b1 + b2) * 50000.0 / 16003.0)) + r8;
  EXPECT_EQ(z, compound_filler(256u * b1 + b2, 50000, r8));

  // The deterministic signature once more gives r and s.
  longnumber r, s;
  wxString hash = "sha4", word = "determinate";
  // Signing the same file with the same key, hash and word must give the r and s of the run, which
  // is what lets the signature text be compared literally.
  ASSERT_EQ(ell_sign_file(wpath("plain file.txt"), alice.dom, alice.d, r, s, hash, 1, 1, &word,
                          signer_pool.get()),
            0);
  wxString rh, sh;
  r.to_hex(rh, false);
  s.to_hex(sh, false);
  const std::string sig_text = "Domnam: p256r1\n r: " + rh.ToStdString() + "\n s: " +
                               sh.ToStdString() + " \nHash: sha4  end_sig:";

  // Decipher the body by hand to see the compound whole.
  const bytes out = get(path("out.ec"));
  std::uint64_t offset = 0;
  ASSERT_TRUE(seek_terminator(wpath("out.ec"), "X:", offset, 3000));
  const std::string header(out.begin(), out.begin() + std::ptrdiff_t(offset));
  char kid[201] = {}, dom[101] = {}, x[1001] = {}, y[1001] = {}, a[51] = {};
  // Each width is one less than its buffer, which leaves room for the closing zero. A result of
  // five means that no field is missing.
  ASSERT_EQ(std::sscanf(header.c_str(), "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s",
                        kid, dom, x, y, a),
            5);
  EXPECT_STREQ(kid, "bob_key");
  EXPECT_STREQ(dom, "p256r1");
  EXPECT_STREQ(a, "aes");
  ellpoint B;
  B.x.from_hex(x);
  B.y.from_hex(y);
  B.inf = 0;
  // Building the header again from the parsed parts catches differences in blanks and line feeds
  // that sscanf passes over.
  EXPECT_EQ(header, ecipher_header("bob_key", "p256r1", B.x, B.y, "aes"));
  secure_bytes key;
  ASSERT_TRUE(file_key_for(bob.dom, bob.d, B, key));
  cipher_triple t;
  ASSERT_TRUE(caller_triple("aes", cipher_caller::locking, t));
  temp_folder scratch;
  const std::string body_path = scratch.path("body");
  ASSERT_TRUE(decipher_by_algo2(offset, path("out.ec").c_str(), body_path.c_str(), key.data(),
                                int(key.size()), t.rounds, t.depth, t.half, 1, "aes", false));
  const std::string body = text_of(get(body_path));
  const std::string tail = " fnam: plain_file.txt.sf X:";
  ASSERT_GT(body.size(), 30 + tail.size());
  EXPECT_EQ(body.substr(30, tail.size()), tail);
  // The 30 random bytes must not hold the end mark, or a reader looking for it would stop inside
  // them. They have 29 neighbouring pairs, so i runs to 28 and the last pair is bytes 28 and 29.
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(body[i] == 'X' && body[i + 1] == ':');
  const std::string compound = body.substr(30 + tail.size());
  EXPECT_EQ(compound, sig_text + std::string(z, ' ') + "split_here:" + text_of(plain));
}

TEST_F(sign_n_encipher_test, work_file_names_of_others_are_left_alone) {
  put(path("plain file.txt"), "the document");
  // The run's first two draws are the name bytes. Replaying them gives the hex tail a work name
  // could carry, so that very name can be occupied beforehand.
  seeded_tap again(91);
  std::uint8_t name_b[2];
  ASSERT_TRUE(again.get_bytes(name_b, 2));
  longnumber n(4);
  n.set_bytes(name_b, 2);
  wxString hex;
  n.to_hex(hex, false);
  const std::string fixed[] = {"plain file.txt" + hex.ToStdString(), "plain file.txt.sf",
                               "plain file.txt.sfs0", "s1", "s1_1b", "s2"};
  for (const std::string& f : fixed) put(path(f), "kept: " + f);
  const auto before = snapshot();
  sign_n_encipher_request q = request();
  q.cipher = 6;  // W_ryo_9h, marker "_1b"
  ASSERT_EQ(run(q), sign_n_encipher::enciphered) << all();
  auto after = snapshot();
  ASSERT_EQ(after.count("out.ec"), 1u);
  after.erase("out.ec");
  EXPECT_EQ(after, before);
  const read_result r = read(bob, wxString(), alice);
  EXPECT_EQ(text_of(r.document), "the document");
  EXPECT_TRUE(r.verified);
}

TEST_F(sign_n_encipher_test, a_failure_at_any_step_changes_nothing) {
  // Deterministic runs without a word (the question cancelled) draw the same
  // bytes every time: 2 name bytes, b1, b2, R8, 30 head bytes (and
  // redraws), k, the lock's, then salt and primer.
  put(path("plain file.txt"), pattern_bytes(3000, 4));
  std::int64_t k_at = 0, lock_at = 0, salt_at = 0;
  {
    seeded_tap t(91);
    std::uint8_t b[5], head[30];
    t.get_bytes(b, 5);
    ASSERT_TRUE(draw_inner_random(t, head));
    // The positions are read off the tap instead of being worked out as 5 + 30, because
    // draw_inner_random may draw again.
    k_at = std::int64_t(t.drawn);
    ellpoint B;
    secure_bytes key;
    ASSERT_TRUE(agree_file_key(bob.dom, bob.Q, t, B, key));
    lock_at = std::int64_t(t.drawn);
    // A full run without a cap draws up to the point where a capped one would go on to its salt or
    // primer, so its total is salt_at.
    tap = seeded_tap(91);
    ASSERT_EQ(run(request()), sign_n_encipher::enciphered) << all();
    salt_at = std::int64_t(tap.drawn);
    ASSERT_GT(salt_at, lock_at);
  }
  auto capped = [](sign_n_encipher_request& q) { q.cap = true; };
  struct row {
    const char* what;
    std::function<void(sign_n_encipher_request&)> edit;
    // The calls are numbered in the order of the run: the writes are the signature work file, the
    // inner head and the header; the joins are the body source and the output.
    const char* fail_kind;  // an engine contact, or null
    int fail_n;
    // The pool gives this many bytes and then fails. With 2 the name bytes are drawn and b1 fails;
    // 12 is 5 + 7 and so falls inside the 30 head bytes.
    std::int64_t fail_after;  // a pool draw, or -1
    const char* text;         // the last message
  } rows[] = {
      {"signature work file write", {}, "write", 1, -1, sne_text::compound_failed},
      {"compound join", {}, "join_ex", 1, -1, sne_text::compound_failed},
      {"inner head write", {}, "write", 2, -1, sne_text::head_failed},
      {"body source join", {}, "join", 1, -1, sne_text::body_source_failed},
      {"lock", {}, "lock", 1, -1, sne_text::lock_failed},
      {"header write", {}, "write", 3, -1, sne_text::header_failed},
      {"output join", {}, "join", 2, -1, sne_text::output_failed},
      {"name draw", {}, nullptr, 0, 0, sne_text::draw_failed},
      {"b1 draw", {}, nullptr, 0, 2, sne_text::compound_failed},
      {"b2 draw", {}, nullptr, 0, 3, sne_text::compound_failed},
      {"R8 draw", {}, nullptr, 0, 4, sne_text::compound_failed},
      {"head draw", {}, nullptr, 0, 12, sne_text::draw_failed},
      {"k draw", {}, nullptr, 0, k_at, sne_text::draw_failed},
      {"lock's own draw", {}, nullptr, 0, lock_at, sne_text::lock_failed},
      {"salt draw", capped, nullptr, 0, salt_at, sne_text::draw_failed},
      {"primer draw", capped, nullptr, 0, salt_at + 256 + 100, sne_text::draw_failed},
      {"intrinsic primer draw",
       [this](sign_n_encipher_request& q) {
         // An intrinsic cap has no salt, so its primer starts at salt_at and the position 10 bytes
         // further on falls inside it.
         q.cap = true;
         cap_key = intrinsic_cap_text;
       },
       nullptr, 0, salt_at + 10, sne_text::draw_failed},
      {"Q off U's curve", [this](sign_n_encipher_request&) { bob_key.Q.y.from_hex("1234"); },
       nullptr, 0, -1, sne_text::off_curve},
      // Reduced, x + p is on the curve, but a cap keyed from its bytes would
      // not open for the key's holder.
      {"Q's x not below p",
       [this](sign_n_encipher_request& q) {
         longnumber p(80);
         p.copy(bob.dom.p, false);
         bob_key.Q.x.addnum(p);
         q.cap = true;
         cap_key = intrinsic_cap_text;
       },
       nullptr, 0, -1, sne_text::off_curve},
      {"cap question aborted",
       [this](sign_n_encipher_request& q) {
         q.cap = true;
         cap_answer = 0;
       },
       nullptr, 0, -1, sne_text::aborted},
      {"cap question escaped",
       [this](sign_n_encipher_request& q) {
         q.cap = true;
         cap_answer = 5101;
       },
       nullptr, 0, -1, sne_text::aborted},
      {"document missing", [this](sign_n_encipher_request& q) { q.document = wpath("nope"); },
       nullptr, 0, -1, sne_text::no_document},
      {"output is the document", [](sign_n_encipher_request& q) { q.output = q.document; },
       nullptr, 0, -1, sne_text::output_is_document},
      {"recipient's domain unknown",
       [this](sign_n_encipher_request&) { bob_key.dom_name = "nodom"; }, nullptr, 0, -1,
       "unknown cipher ellipse: \"nodom\" cannot encipher!"},
      {"signer's domain unknown",
       [this](sign_n_encipher_request&) { alice_key.dom_name = "sdom"; }, nullptr, 0, -1,
       "unknown sign-key ellipse: \"sdom\" cannot sign!"},
      {"a header the readers could not read",
       [this](sign_n_encipher_request&) { bob_key.id = "bob key"; }, nullptr, 0, -1,
       "The key id holds white space; the file could not be read back."},
      {"a placeholder signer",
       [this](sign_n_encipher_request&) { make_startup_placeholder(alice_key, cur); }, nullptr,
       0, -1, sign_text::placeholder_key},
      {"a signer's domain name the verifier could not read",
       [this](sign_n_encipher_request&) {
         // The domain is a copy of cur under a 51-character name, so the length of the name is the
         // only ground for refusing it.
         ell_domain longer;
         elldom_copy(longer, cur);
         longer.name = wxString(std::string(51, 'n'));
         domlist_add(portfolio, &longer, 0);
         alice_key.dom_name = longer.name;
       },
       nullptr, 0, -1, sign_text::domain_name_long},
      {"the dummy signer", [this](sign_n_encipher_request&) { privky_init_dummy(alice_key, cur); },
       nullptr, 0, -1, sign_text::placeholder_key},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.what);
    // Each row starts from the same state, since an earlier edit may have changed the keys, the
    // cap answer or the cap text. The edit has to run after this reset, or it would be undone.
    put(path("plain file.txt"), pattern_bytes(3000, 4));
    put(path("out.ec"), "an older cipher file");
    const auto before = snapshot();
    bob.as_pubkey(bob_key, "bob_key", "Bob");
    alice.as_privkey(alice_key, "alice_1", "Alice");
    cap_answer = 1;
    // With a password the cap draws a salt and then the primer, which the salt and primer rows
    // rely on. Rows about the intrinsic cap set their own text.
    cap_key = "pass word";
    sign_n_encipher_request q = request();
    if (w.edit) w.edit(q);
    steps.fail_at.clear();
    steps.seen.clear();
    if (w.fail_kind) steps.fail_at[w.fail_kind] = w.fail_n;
    tap = seeded_tap(91);
    // fail_after belongs to the tap, so it has to be set after the tap is replaced.
    tap.fail_after = w.fail_after;
    rec.clear();
    def_privkey = "old_priv";
    def_pubkey = "old_pub";
    const auto got = run(q);
    tap.fail_after = -1;
    EXPECT_NE(got, sign_n_encipher::enciphered);
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back().text, w.text) << all();
    EXPECT_FALSE(rec.saw("enciphered"));
    EXPECT_FALSE(rec.saw(sne_text::success));
    EXPECT_EQ(def_privkey, "old_priv");
    EXPECT_EQ(def_pubkey, "old_pub");
    // The older out.ec must survive with its content, and no work file may stay behind.
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(sign_n_encipher_test, a_failing_signer_pool_stops_before_anything_is_written) {
  put(path("plain file.txt"), "document");
  // A pool that cannot initialise itself: every draw fails.
  wxString dir = wdir_;
  longnumber login_key(8), scratch(8);
  std::uint8_t logged_in = 0;
  pool_env penv{dir, login_key, logged_in, scratch};
  rand_pool failing(penv);
  sign_n_encipher_env bad{enc, failing, def_privkey, def_pubkey};
  const auto before = snapshot();
  sign_n_encipher_request q = request();
  // A random signature has to draw from the signer's pool, which is what makes the signing fail
  // here.
  q.deterministic = false;
  sign_n_encipher act(bad, &steps);
  EXPECT_EQ(act.run(q), sign_n_encipher::stopped);
  EXPECT_EQ(rec.log.back().text, sne_text::signing_failed);
  EXPECT_EQ(rec.log.back().seconds, 2);
  // Signing comes before the first draw from the cipher's tap, so the tap is untouched when
  // signing fails.
  EXPECT_EQ(tap.drawn, 0u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(def_privkey, "old_priv");
}

TEST_F(sign_n_encipher_test, unreadable_documents_and_read_only_folders) {
  put(path("plain file.txt"), "document");
  put(path("out.ec"), "older");
  permission_checks_on checks;
  {
    const auto before = snapshot();
    std::filesystem::permissions(path("plain file.txt"), std::filesystem::perms::none);
    EXPECT_EQ(run(request()), sign_n_encipher::stopped);
    EXPECT_EQ(rec.log.back().text, sne_text::signing_failed) << all();
    std::filesystem::permissions(path("plain file.txt"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
    EXPECT_EQ(snapshot(), before);
  }
  rec.clear();
  const auto before = snapshot();
  {
    // The document can still be read, so signing succeeds and the first write is what fails; hence
    // the outcome is failed and not stopped as above.
    read_only_folder ro(dir_);
    EXPECT_EQ(run(request()), sign_n_encipher::failed);
  }
  EXPECT_EQ(rec.log.back().text, sne_text::compound_failed) << all();
  EXPECT_FALSE(rec.saw(sne_text::success));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(sign_n_encipher_test, long_paths_are_refused_before_signing) {
  // A document path of 801 characters.
  std::string deep = path("");
  while (deep.size() < 801 - 20) deep += std::string(std::min<std::size_t>(200, 801 - 20 - deep.size()), 'd') + "/";
  std::filesystem::create_directories(deep);
  std::string doc = deep + std::string(801 - deep.size(), 'f');
  ASSERT_EQ(doc.size(), 801u);
  put(doc, "deep");
  sign_n_encipher_request q = request();
  q.document = wxString::FromUTF8(doc);
  EXPECT_EQ(run(q), sign_n_encipher::stopped);
  EXPECT_EQ(rec.log.back().text, sign_text::path_long);
  EXPECT_EQ(tap.drawn, 0u);

  // A folder whose body path ("<folder>/.qkXXXXXX/s1", 13 more) is too long
  // for the block ciphers (398) but not for the counter mode (598).
  std::string mid = path("");
  while (mid.size() < 420) mid += std::string(std::min<std::size_t>(200, 420 - mid.size()), 'm') + "/";
  mid.pop_back();
  std::filesystem::create_directories(mid);
  ASSERT_GT(mid.size() + 13, block_cipher_path_max);
  ASSERT_LE(mid.size() + 13, counter_cipher_path_max);
  put(mid + "/doc", "middle");
  // Only the document is in the long folder while the output stays in the short one, so it is the
  // document's folder that the work path is measured by.
  q.document = wxString::FromUTF8(mid + "/doc");
  const auto before = snapshot();
  rec.clear();
  q.cipher = 4;  // aes
  EXPECT_EQ(run(q), sign_n_encipher::stopped);
  EXPECT_EQ(rec.log.back().text, sne_text::work_path_long);
  EXPECT_EQ(tap.drawn, 0u);
  EXPECT_EQ(snapshot(), before);
  q.cipher = 6;  // W_ryo_9h
  rec.clear();
  EXPECT_EQ(run(q), sign_n_encipher::enciphered) << all();
}

TEST_F(sign_n_encipher_test, a_refusing_guard_reads_nothing) {
  put(path("plain file.txt"), "x");
  guard_ok = false;
  EXPECT_EQ(run(request()), sign_n_encipher::refused);
  // A refusal by the guard is silent and comes before the first draw.
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(tap.drawn, 0u);
  EXPECT_EQ(listing(), (std::vector<std::string>{"plain file.txt"}));
}

TEST_F(sign_n_encipher_test, a_long_word_is_cut_with_the_alert_and_a_bare_name_works_here) {
  put(path("plain file.txt"), "bare");
  rec.inputs.push_back(wxString(std::string(101, 'w')));
  sign_n_encipher_request q = request();
  // Bare names are resolved against the current folder, so this has to be the test folder while
  // the run lasts.
  scoped_cwd here(dir_);
  q.document = "plain file.txt";
  q.output = "out.ec";
  ASSERT_EQ(run(q), sign_n_encipher::enciphered) << all();
  EXPECT_EQ(rec.messages().front(), sne_text::word_too_long);
  EXPECT_EQ(rec.count(sne_text::word_too_long), 1);
  EXPECT_EQ(listing(), (std::vector<std::string>{"out.ec", "plain file.txt"}));
  // The word used is its first 100 characters.
  longnumber r, s, r2, s2;
  wxString hash = "sha4", w100(std::string(100, 'w'));
  // A signature made with another word would verify as well, so verified alone does not show which
  // word was used. r depends on the word, and comparing it does.
  ASSERT_EQ(ell_sign_file(wpath("plain file.txt"), alice.dom, alice.d, r, s, hash, 1, 1, &w100,
                          signer_pool.get()),
            0);
  const read_result got = read(bob, wxString(), alice);
  EXPECT_TRUE(got.verified);
  wxString rh;
  r.to_hex(rh, false);
  EXPECT_NE(got.signature.find(" r: " + rh.ToStdString() + "\n"), std::string::npos);
}

TEST_F(sign_n_encipher_test, an_output_named_like_a_work_file_is_kept) {
  put(path("plain file.txt"), "document");
  sign_n_encipher_request q = request();
  q.output = wpath("s2");
  ASSERT_EQ(run(q), sign_n_encipher::enciphered) << all();
  EXPECT_EQ(listing(), (std::vector<std::string>{"plain file.txt", "s2"}));
  // read() looks for out.ec, so the output gets that name first.
  std::filesystem::rename(path("s2"), path("out.ec"));
  const read_result r = read(bob, wxString(), alice);
  EXPECT_EQ(text_of(r.document), "document");
  EXPECT_TRUE(r.verified);
}

// Whole signed cipher files from a fixed pool and a deterministic
// signature, frozen: a changed byte of header, cap, inner head, compound or
// body breaks files other installations read. (QK_FREEZE_GOLDEN=1 writes
// them anew after a deliberate format change.)
TEST_F(sign_n_encipher_test, golden_files_from_a_seeded_pool) {
  const struct {
    const char* file;
    int hash, cipher;
    const char* cap;
  } rows[] = {
      {"golden_sne_sha4_aes.ec", 1, 4, nullptr},
      {"golden_sne_skein_w_ryo_9h.ec", 3, 6, nullptr},
      {"golden_sne_jh_chimera_intrinsic.ec", 2, 10, "intrinsic"},
  };
  const bool freeze = std::getenv("QK_FREEZE_GOLDEN") != nullptr;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    put(path("plain file.txt"), pattern_letters(300, 5));
    // Tap, word and document are set anew for each row, so a frozen file does not depend on the
    // rows before it.
    tap = seeded_tap(2026);
    sign_n_encipher_request q = request();
    q.hash = r.hash;
    q.cipher = r.cipher;
    q.cap = r.cap != nullptr;
    if (r.cap) cap_key = r.cap;
    rec.inputs.push_back(wxString("frozen"));
    ASSERT_EQ(run(q), sign_n_encipher::enciphered) << all();
    const std::string golden = std::string(QK_TEST_DATA) + "/" + r.file;
    if (freeze) write_file(golden, get(path("out.ec")));
    EXPECT_EQ(get(path("out.ec")), read_file(golden));
    // Reading back shows that the file can also be opened and verified, which the byte comparison
    // alone does not when the golden file was just written.
    const read_result back = read(bob, r.cap ? wxString(r.cap) : wxString(), alice);
    EXPECT_EQ(text_of(back.document), pattern_letters(300, 5));
    EXPECT_TRUE(back.verified);
  }
}
