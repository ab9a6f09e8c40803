// The encipher action: round trips deciphered independently of the action
// (the holder's key from d, the engine's body reader), and every way it
// stops, with the folder unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/report.h"
#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/ell_encipher.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/hdr_stream.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

using namespace testsupport;

namespace {

// Fails the engine step when asked to, after recording its arguments.
class fake_steps : public ecipher_steps {
public:
  // While set, append_body returns false without calling the base class, so the real engine never
  // runs.
  bool fail = false;
  // Counts attempts, also those told to fail. A test compares it before and after a run to prove
  // that the engine step was not reached.
  int calls = 0;
  bool append_body(pool_tap& pool, const wxString& cipher_path, const wxString& header_path,
                   const wxString& plain_path, const std::uint8_t* key, int keylen, int rounds,
                   int depth, int half, int chaining, const wxString& name,
                   bool progress) override {
    ++calls;
    if (fail) return false;
    return ecipher_steps::append_body(pool, cipher_path, header_path, plain_path, key, keylen,
                                      rounds, depth, half, chaining, name, progress);
  }
};

// A key holder with both halves of the key: the secret d, which read_back needs, and the public
// key that goes into the request. Without brenic the default-built domain stays, which is p256r1.
struct recipient {
  ell_domain dom;
  longnumber d{40, true};
  ell_pubkey key;

  // The seed fixes d, so the same arguments give the same key pair each time.
  recipient(bool brenic, std::uint64_t seed) {
    if (brenic) dom_brenic768(dom);
    // The bound handed to the draw is q - 1, so d stays below q.
    longnumber bound(dom.q.capacity + 2);
    bound.copy(dom.q, false);
    bound.decrement();
    seeded_tap tap(seed);
    EXPECT_TRUE(draw_in_range(d, bound, tap));
    // The multiplication works on a copy, so d stays as drawn for file_key_for in read_back,
    // whatever ell_mult does to its scalar.
    longnumber dc(d.capacity + 2);
    dc.copy(d, false);
    // Q starts as the base point and ell_mult turns it in place into d times G.
    ellpt_copy(key.Q, dom.G);
    ell_mult(key.Q, dc, dom, 1);
    key.id = "bob_key";
    key.dom_name = dom.name;
    key.holder = "Bob";
  }
  wxString ax() { wxString h; key.Q.x.to_hex(h, false); return h; }
  wxString ay() { wxString h; key.Q.y.to_hex(h, false); return h; }
};

// The fixture behind the action tests. The members env is built from stand before it, because
// members are initialised in the order of declaration. Tests then change cur, tap and guard_ok
// between runs, and the next run sees the new state.
class ell_encipher_test : public folder_test {
public:
  // It is handed to neither env nor the action; being alive is enough for it to receive their
  // messages.
  recording_reporter rec;
  ell_domain cur;  // p256r1
  dom_list portfolio;
  seeded_tap tap{77};
  bool guard_ok = true;
  // The guard reads guard_ok at the time of the call, so a test can flip it after env has been
  // built.
  ell_encipher_env env{cur, portfolio, tap, [this] { return guard_ok; }, {}};
  fake_steps steps;
  ell_domain work;
  // Kept apart from the test's own folder, so deciphered output can't turn up in listing() or
  // snapshot().
  temp_folder scratch;  // where the reader writes what it deciphers

  // Builds a request that should succeed; a failure test then spoils one part of it. It keeps a
  // pointer to r.key, so r must outlive the request, and later edits of r.key reach it too.
  ell_encipher_request request(recipient& r, const wxString& algo) {
    ell_encipher_request q;
    q.file = wpath("plain file.txt");
    q.domain = r.dom.name;
    q.recipient = &r.key;
    q.ax = r.ax();
    q.ay = r.ay();
    q.algo = algo;
    q.output = wpath("out");
    return q;
  }
  // Each run gets a fresh action, so whatever carries over between runs lies in the fixture or in
  // the folder. The address of steps puts the counting step in place of the plain engine step.
  ell_encipher::outcome run(const ell_encipher_request& q) {
    ell_encipher act(env, &steps);
    return act.run(q, work);
  }
  // Gives an empty string when nothing was reported, so a failed comparison doesn't read the back
  // of an empty log.
  wxString last_text() const { return rec.log.empty() ? wxString() : rec.log.back().text; }
};

// The whole cipher file read as its holder would: the header scanned, the
// key from d, the body deciphered by the engine from the header's end.
void read_back(const std::string& cipher, recipient& r, const wxString& algo,
               const std::string& name, const bytes& plain, const std::string& scratch) {
  const bytes all = read_file(cipher);
  const std::string text(all.begin(), all.end());
  // The first "X:" in the file ends the header. An id such as "bX:b" would end it too early, which
  // is why failures_change_nothing expects such an id to be refused.
  const std::size_t end = text.find("X:");
  ASSERT_NE(end, std::string::npos);
  // Each buffer is one byte longer than its width in the format below, for the closing zero: 200
  // characters of id fit in 201 bytes.
  char kid[201] = {}, dom[101] = {}, x[1001] = {}, y[1001] = {}, a[51] = {};
  // Only the text up to "X:" is scanned, so cipher bytes can't be taken for a field. As %s stops
  // at white space, an id with a blank would throw the later fields out of step and the count
  // would fall short of 5.
  ASSERT_EQ(std::sscanf(text.substr(0, end + 2).c_str(),
                        "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s", kid, dom, x,
                        y, a),
            5);
  EXPECT_STREQ(kid, "bob_key");
  EXPECT_EQ(wxString(dom), r.dom.name);
  EXPECT_EQ(wxString(a), algo);
  // B is rebuilt from the header's hex alone, so a coordinate written wrongly fails here or gives
  // a wrong key below.
  ellpoint B;
  B.x.from_hex(x);
  B.y.from_hex(y);
  B.inf = 0;
  ASSERT_TRUE(ellpt_on_curve(B, r.dom));
  secure_bytes key;
  // The key comes from d and B, the holder's side of the agreement. The action had only Q and its
  // own k, so both sides meet only if the header carries the right B.
  ASSERT_TRUE(file_key_for(r.dom, r.d, B, key));
  cipher_triple t;
  ASSERT_TRUE(elliptic_hdr_triple(algo, t));
  // The body starts at end + 2, the first byte after "X:".
  ASSERT_TRUE(decipher_by_algo2(end + 2, cipher.c_str(), scratch.c_str(), key.data(),
                                int(key.size()), t.rounds, t.depth, t.half, 1, algo, false));
  const bytes got = read_file(scratch);
  std::remove(scratch.c_str());
  // The least the inner part can hold is 30 random bytes, " fnam: " (7), the name, and " X:" (3).
  // For "plain_file.txt" with its 14 characters that is 54 bytes, even when the plain file is
  // empty.
  ASSERT_GE(got.size(), 30u + 7 + name.size() + 3);
  // The random head must not hold the "X:" that marks the end of the inner header. The loop stops
  // at 28 because it looks at pairs, and the last pair is bytes 28 and 29.
  for (int i = 0; i < 29; ++i) EXPECT_FALSE(got[i] == 'X' && got[i + 1] == ':');
  const std::string after(got.begin() + 30, got.end());
  ASSERT_EQ(after.substr(0, 7 + name.size()), " fnam: " + name);
  // Steps over the blanks after the name. With a 14-character name p starts at 21; a single blank
  // leaves it at 22, on the "X" of "X:".
  std::size_t p = 7 + name.size();
  while (p < after.size() && after[p] == ' ') ++p;
  ASSERT_GE(p, 7 + name.size() + 1);
  ASSERT_EQ(after.substr(p - 1, 3), " X:");
  // Counts the blanks beyond the one that belongs to " X:"; there may be none, and at most 2255.
  EXPECT_LE(p - 1 - (7 + name.size()), 255u + 2000u);
  // The plain text starts right behind "X:". With p at 22 that is offset 24 here, or 54 in the
  // deciphered file. For an empty plain file both sides are empty.
  EXPECT_EQ(bytes(after.begin() + std::ptrdiff_t(p + 2), after.end()), plain);
}

}  // namespace

// Pins the order of the ten names, since the index alone picks the cipher. The nearest indexes
// outside the range, -1 and 10, must give an empty name.
TEST(encipher_choice, maps_the_dialog_index_to_the_name) {
  const char* want[] = {"Gruvs_l",  "Gruvs_lb", "Gruvs_lc", "aes",     "threefish",
                        "W_ryo_9h", "F_cnt_1c", "F_cnt_1d", "flightx", "chimera"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(encipher_choice_name(i), want[i]);
  EXPECT_TRUE(encipher_choice_name(-1).empty());
  EXPECT_TRUE(encipher_choice_name(10).empty());
}

TEST_F(ell_encipher_test, every_name_round_trips_on_two_domains) {
  recipient p256(false, 5), brenic(true, 6);
  // With the portfolio emptied, the domain named in the request can only be found as the current
  // one.
  portfolio.count = 0;
  // brenic768 lies in neither the current domain nor the portfolio: make it current.
  const struct {
    int index;
    recipient* r;
    // Plain file lengths, among them 0, 1 and 1048579 bytes, the last being three over a full
    // mebibyte.
    std::size_t size;
  } rows[] = {
      {0, &p256, 0},   {1, &brenic, 100},    {2, &p256, 1},   {3, &brenic, 0},
      {4, &p256, 333}, {5, &p256, (1 << 20) + 3}, {6, &brenic, 17}, {7, &p256, 4096},
      {8, &brenic, 1}, {9, &p256, 999},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    // The request names the recipient's domain, so it must be made current before the run.
    elldom_copy(cur, row.r->dom);
    const bytes plain = pattern_bytes(row.size, unsigned(row.index + 1));
    // The "out" of the previous row is still there, so from the second row on each run also
    // replaces an existing output.
    put(path("plain file.txt"), plain);
    const wxString algo = encipher_choice_name(row.index);
    rec.log.clear();
    ASSERT_EQ(run(request(*row.r, algo)), ell_encipher::enciphered) << last_text();
    EXPECT_EQ(last_text(), "enciphered");
    EXPECT_EQ(rec.log.back().seconds, 2);
    // Exactly two names: the work file must be gone after a success.
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain file.txt"}));
    // The action leaves the domain it used in the caller's work.
    EXPECT_EQ(work.name, row.r->dom.name);
    // The name inside the file has an underscore where the plain file's name has a blank.
    read_back(path("out"), *row.r, algo, "plain_file.txt", plain, scratch.path("plain"));
  }
}

// Rebuilds the expected header from a second tap with the fixture's seed, 77. This works only
// while the action draws in the same order: the name bytes first, then k.
TEST_F(ell_encipher_test, output_header_is_the_formats) {
  recipient r(false, 5);
  put(path("plain file.txt"), "abc");
  ASSERT_EQ(run(request(r, "aes")), ell_encipher::enciphered);
  // The same draws again give B: the header is byte for byte the format's.
  seeded_tap again(77);
  // These six bytes go into the work file's name. They are drawn here only to bring the tap to
  // where k begins.
  std::uint8_t six[6];
  ASSERT_TRUE(again.get_bytes(six, 6));
  ellpoint B;
  secure_bytes key;
  ASSERT_TRUE(agree_file_key(r.dom, r.key.Q, again, B, key));
  const std::string h = ecipher_header("bob_key", "p256r1", B.x, B.y, "aes");
  const bytes out = get(path("out"));
  // Strictly greater, since a body must follow; it also keeps the range taken below inside out.
  ASSERT_GT(out.size(), h.size());
  EXPECT_EQ(std::string(out.begin(), out.begin() + std::ptrdiff_t(h.size())), h);
}

// Runs the same request twice, first with the engine step failing and then with it working. The
// old output must outlast the first run and give way only in the second.
TEST_F(ell_encipher_test, an_existing_output_is_replaced_only_by_a_whole_file) {
  recipient r(false, 5);
  put(path("plain file.txt"), "abc");
  put(path("out"), "old bytes");
  steps.fail = true;
  EXPECT_EQ(run(request(r, "threefish")), ell_encipher::failed);
  EXPECT_EQ(last_text(), "encipherin failed");
  EXPECT_EQ(get_text(path("out")), "old bytes");
  // No work file may be left beside the old output.
  EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain file.txt"}));
  steps.fail = false;
  EXPECT_EQ(run(request(r, "threefish")), ell_encipher::enciphered);
  EXPECT_NE(get_text(path("out")), "old bytes");
}

// Each row spoils one part of a good request, or lets the pool fail at a chosen byte, and expects
// one message and a folder with the same contents as before.
TEST_F(ell_encipher_test, failures_change_nothing) {
  recipient r(false, 5);
  const std::string id201(201, 'k');
  // Where each kind of draw begins with this seed: 6 name bytes, k (tries
  // of 32 bytes), 30 head bytes (no redraw with this seed), b1, b2, R8.
  std::int64_t after_k = 0;
  {
    // The end of k is measured and not written down as a number, because the draw may take more
    // than one try. With a single try after_k would be 6 + 32 = 38.
    seeded_tap t(77);
    std::uint8_t six[6];
    t.get_bytes(six, 6);
    longnumber bound(40), k(40);
    bound.copy(r.dom.q, false);
    bound.decrement();
    ASSERT_TRUE(draw_in_range(k, bound, t));
    after_k = std::int64_t(t.drawn);
    std::uint8_t head[30];
    ASSERT_TRUE(draw_inner_random(t, head));
    // The b1, b2 and R8 rows count on from after_k + 30, so they name the right draws only if the
    // head took exactly 30 bytes with this seed.
    ASSERT_EQ(std::int64_t(t.drawn), after_k + 30);
  }
  struct row {
    const char* what;
    std::function<void(ell_encipher_request&)> edit;
    // How many bytes the tap hands out before it fails; -1 means that it doesn't fail.
    std::int64_t fail_after;
    // The expected message; null marks the row that must succeed.
    const char* text;
    int seconds;
  } rows[] = {
      {"file missing", [&](ell_encipher_request& q) { q.file = wpath("nope"); }, -1,
       "file to encipher does not exist!\nDo Nothing.", 3},
      {"no cipher", [](ell_encipher_request& q) { q.algo = ""; }, -1,
       "No algorithm specified! \nAborting.", 0},
      {"domain unknown", [](ell_encipher_request& q) { q.domain = "nodom"; }, -1,
       "Adressee's Key Domain is not known 8-O\n->Must import proper Domain first!", 0},
      {"off the curve", [](ell_encipher_request& q) { q.ay = "1234"; }, -1,
       "Public key is incompatible with current domain\n will not encipher", 0},
      // x + p names the same point to the curve arithmetic, but an intrinsic
      // cap keyed from those bytes would not open for the key's holder.
      {"Ax not below p",
       [&](ell_encipher_request& q) {
         // Builds x + p as a plain integer, without reduction, so the hex stands for a value that
         // isn't below p although it is the same residue.
         longnumber x(80), p(80);
         x.copy(r.key.Q.x, false);
         p.copy(r.dom.p, false);
         x.addnum(p);
         // Cleared first, so no digit of the valid coordinate can remain.
         q.ax.clear();
         x.to_hex(q.ax, false);
         q.cap = true;
       },
       -1, "Public key is incompatible with current domain\n will not encipher", 0},
      {"name draw", [](ell_encipher_request&) {}, 0, "Could not draw random numbers!\nAborting.", 3},
      {"k draw", [](ell_encipher_request&) {}, 6, "Could not draw random numbers!\nAborting.", 3},
      {"inner head draw", [](ell_encipher_request&) {}, after_k + 5,
       "Could not draw random numbers!\nAborting.", 3},
      {"b1 draw", [](ell_encipher_request&) {}, after_k + 30,
       "Could not draw random numbers!\nAborting.", 3},
      {"b2 draw", [](ell_encipher_request&) {}, after_k + 31,
       "Could not draw random numbers!\nAborting.", 3},
      {"R8 draw", [](ell_encipher_request&) {}, after_k + 32,
       "Could not draw random numbers!\nAborting.", 3},
      {"output is input", [&](ell_encipher_request& q) { q.output = q.file; }, -1,
       "The cipher file would replace the file to encipher!\nDo Nothing.", 0},
      {"id with a blank",
       [&](ell_encipher_request& q) { const_cast<ell_pubkey*>(q.recipient)->id = "bob key"; }, -1,
       "The key id holds white space; the file could not be read back.", 0},
      {"id with X:",
       [&](ell_encipher_request& q) { const_cast<ell_pubkey*>(q.recipient)->id = "bX:b"; }, -1,
       "The key id holds \"X:\"; the file could not be read back.", 0},
      {"id of 201 bytes",
       [&](ell_encipher_request& q) { const_cast<ell_pubkey*>(q.recipient)->id = id201; }, -1,
       "The key id is longer than 200 bytes; the file could not be read back.", 0},
      {"id of 200 bytes is written",
       [&](ell_encipher_request& q) {
         // 200 bytes is the longest id that is accepted, one below the refused row above, and it
         // just fits the %200s with which read_back scans.
         const_cast<ell_pubkey*>(q.recipient)->id = wxString(std::string(200, 'k'));
         q.algo = "flightx";
       },
       -1, nullptr, 0},
  };
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    put(path("plain file.txt"), "the plain text");
    put(path("out"), "old bytes");
    // Taken after both files are laid down again, so each row is compared with its own starting
    // state.
    const auto before = snapshot();
    // Some rows change the id in the shared key itself, so it is set back before the next request
    // is built.
    r.key.id = "bob_key";
    ell_encipher_request q = request(r, "W_ryo_9h");
    rw.edit(q);
    // Every row starts from the same pool, so a draw position names one
    // kind of draw.
    tap = seeded_tap(77);
    tap.fail_after = rw.fail_after;
    rec.log.clear();
    // steps lives through all rows, so only the difference over this run counts.
    const int calls = steps.calls;
    const auto got = run(q);
    tap.fail_after = -1;
    if (!rw.text) {
      EXPECT_EQ(got, ell_encipher::enciphered);  // a 200-byte id still fits
      // This run has rightly replaced "out", so the checks for an unchanged folder don't apply to
      // it.
      continue;
    }
    // Everything that goes wrong before the engine step gives stopped; a failure inside that step
    // gives failed, as the next test shows.
    EXPECT_EQ(got, ell_encipher::stopped);
    if (rw.fail_after >= 0) {
      // The tap has given out exactly the bytes it was allowed, so the run really got as far as
      // the draw the row names and didn't stop earlier for another reason.
      EXPECT_EQ(std::int64_t(tap.drawn), rw.fail_after);
    }
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back().text, rw.text);
    EXPECT_EQ(rec.log.back().seconds, rw.seconds);
    EXPECT_EQ(steps.calls, calls);
    EXPECT_EQ(snapshot(), before);
  }
  r.key.id = "bob_key";
}

// Carries the failing draws on into the cap and into the engine itself. Failures in the action's
// own draws must give stopped, those in the engine failed, and both must leave the folder as it
// was.
TEST_F(ell_encipher_test, failed_cap_and_engine_draws_change_nothing) {
  recipient r(false, 5);
  std::int64_t after_k = 0;
  {
    seeded_tap t(77);
    std::uint8_t six[6];
    t.get_bytes(six, 6);
    longnumber bound(40), k(40);
    bound.copy(r.dom.q, false);
    bound.decrement();
    ASSERT_TRUE(draw_in_range(k, bound, t));
    after_k = std::int64_t(t.drawn);
  }
  wxString cap_text;
  // Stands in for the question to the user and accepts with the row's text. It refers to cap_text,
  // so each row can set its own without installing a new function.
  env.ask_cap = [&](wxString& text, bool& legacy) {
    text = cap_text;
    legacy = true;
    return 1;
  };
  // Draws after k: [salt 256] primer 512, 30 head bytes, b1, b2, R8, then
  // the engine's own (none of which the seed makes a redraw).
  const struct {
    const char* what;
    bool cap;
    const char* text;
    // The offsets follow from the order above. With "pw" the salt comes first, so 256 + 300 lies
    // within the primer. The intrinsic cap has no salt, so 511 is the primer's last byte and 512 +
    // 3 is in the head. Without a cap, 30 + 3 bytes finish the action's own draws and the next one
    // is the engine's.
    std::int64_t fail_after;
    ell_encipher::outcome want;
    const char* shown;
    int seconds;
  } rows[] = {
      {"salt draw", true, "pw", after_k + 100, ell_encipher::stopped,
       "Could not draw random numbers!\nAborting.", 3},
      {"primer draw", true, "pw", after_k + 256 + 300, ell_encipher::stopped,
       "Could not draw random numbers!\nAborting.", 3},
      {"intrinsic primer draw", true, "intrinsic", after_k + 511, ell_encipher::stopped,
       "Could not draw random numbers!\nAborting.", 3},
      {"capped head draw", true, "intrinsic", after_k + 512 + 3, ell_encipher::stopped,
       "Could not draw random numbers!\nAborting.", 3},
      {"engine's draw", false, "", after_k + 33, ell_encipher::failed, "encipherin failed", 2},
      {"capped engine's draw", true, "intrinsic", after_k + 512 + 33, ell_encipher::failed,
       "encipherin failed", 2},
  };
  for (const auto& rw : rows) {
    SCOPED_TRACE(rw.what);
    put(path("plain file.txt"), "the plain text");
    put(path("out"), "old bytes");
    const auto before = snapshot();
    ell_encipher_request q = request(r, "aes");
    q.cap = rw.cap;
    cap_text = rw.text;
    tap = seeded_tap(77);
    tap.fail_after = rw.fail_after;
    rec.log.clear();
    EXPECT_EQ(run(q), rw.want);
    // Shows that the pool ran out at the chosen byte, so the message belongs to that draw.
    EXPECT_EQ(std::int64_t(tap.drawn), rw.fail_after);
    tap.fail_after = -1;
    ASSERT_FALSE(rec.log.empty());
    EXPECT_EQ(rec.log.back().text, rw.shown);
    EXPECT_EQ(rec.log.back().seconds, rw.seconds);
    // Looks through the whole log, as a success message before the final one would be wrong too.
    EXPECT_FALSE(rec.saw("enciphered"));
    // In the last two rows the engine had already started, so this also proves that its unfinished
    // work file was removed.
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(ell_encipher_test, a_file_whose_length_cannot_be_read_stops_before_the_work_file) {
  recipient r(false, 5);
  // A folder exists under the requested name but isn't a file to encipher, so the message is the
  // one for a missing file.
  std::filesystem::create_directory(path("a folder"));
  put(path("locked.txt"), "no reading");
  std::filesystem::permissions(path("locked.txt"), std::filesystem::perms::none);
  put(path("out"), "old bytes");
  const auto before = snapshot();
  const struct {
    const char* name;
    const char* text;
  } rows[] = {
      {"a folder", "file to encipher does not exist!\nDo Nothing."},
      {"locked.txt", "The length of the file to encipher cannot be read!\nDo Nothing."},
  };
  {
    // Holds only inside this block; the closing snapshot runs with the usual rights again.
    permission_checks_on checks;
    // Without the override the file cannot be opened, also as root.
    FILE* probe = std::fopen(path("locked.txt").c_str(), "rb");
    // The locked row makes sense only where the rights really keep the file from being opened;
    // elsewhere it is skipped below.
    const bool unreadable = probe == nullptr;
    if (probe) std::fclose(probe);
    for (const auto& rw : rows) {
      SCOPED_TRACE(rw.name);
      if (std::string(rw.name) == "locked.txt" && !unreadable) continue;
      ell_encipher_request q = request(r, "aes");
      q.file = wpath(rw.name);
      tap = seeded_tap(77);
      rec.log.clear();
      const int calls = steps.calls;
      EXPECT_EQ(run(q), ell_encipher::stopped);
      ASSERT_FALSE(rec.log.empty());
      EXPECT_EQ(rec.log.back().text, rw.text);
      EXPECT_EQ(rec.log.back().seconds, 3);
      EXPECT_EQ(steps.calls, calls);
      // The same three names as before, so no work file has been created.
      EXPECT_EQ(listing(), (std::vector<std::string>{"a folder", "locked.txt", "out"}));
    }
  }
  EXPECT_EQ(snapshot(), before);
  std::filesystem::permissions(path("locked.txt"), std::filesystem::perms::owner_all);
}

TEST_F(ell_encipher_test, a_file_under_the_work_files_name_is_left_alone) {
  recipient r(false, 5);
  put(path("plain file.txt"), pattern_bytes(2000, 3));
  tap = seeded_tap(77);
  ASSERT_EQ(run(request(r, "Gruvs_lb")), ell_encipher::enciphered) << last_text();
  // The result without a collision, kept to compare with the second run.
  const bytes alone = get(path("out"));
  // Removed so that the second run differs from the first only by the file put in its way.
  std::remove(path("out").c_str());

  // The work file's name from the same pool: "s2nd_" and the hex of the
  // first 6 bytes.
  seeded_tap again(77);
  std::uint8_t six[6];
  ASSERT_TRUE(again.get_bytes(six, 6));
  // Turns the six bytes into hex through the library's own number type, so the test needs no byte
  // order of its own.
  longnumber n(8);
  n.set_bytes(six, 6);
  wxString hex;
  n.to_hex(hex, false);
  const std::string taken = "s2nd_" + hex.ToStdString();
  put(path(taken), "someone else's file");
  tap = seeded_tap(77);
  ASSERT_EQ(run(request(r, "Gruvs_lb")), ell_encipher::enciphered) << last_text();
  EXPECT_EQ(get_text(path(taken)), "someone else's file");
  // The stranger's file is still there, and the work file that had to take another name is gone.
  EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain file.txt", taken}));
  // The collision drew nothing more: the cipher file is the same.
  EXPECT_EQ(get(path("out")), alone);
}

TEST_F(ell_encipher_test, a_refusing_guard_reads_nothing) {
  recipient r(false, 5);
  put(path("plain file.txt"), "x");
  // The action must ask the guard before anything else: no message, no byte from the pool and no
  // new file may follow a refusal.
  guard_ok = false;
  EXPECT_EQ(run(request(r, "aes")), ell_encipher::refused);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(tap.drawn, 0u);
  EXPECT_EQ(listing(), (std::vector<std::string>{"plain file.txt"}));
}

// Here there is no earlier output, so after the failure neither "out" nor a work file may exist.
TEST_F(ell_encipher_test, engine_failure_leaves_no_file) {
  recipient r(false, 5);
  put(path("plain file.txt"), "x");
  steps.fail = true;
  EXPECT_EQ(run(request(r, "Gruvs_lc")), ell_encipher::failed);
  EXPECT_EQ(last_text(), "encipherin failed");
  EXPECT_EQ(rec.log.back().seconds, 2);
  EXPECT_EQ(listing(), (std::vector<std::string>{"plain file.txt"}));
}

TEST_F(ell_encipher_test, a_bare_file_name_is_taken_in_the_current_folder) {
  recipient r(false, 5);
  put(path("plain file.txt"), "bare");
  ell_encipher_request q = request(r, "chimera");
  // Makes the test's folder the current one until the end of the test, so the bare name below can
  // be found.
  scoped_cwd here(dir_);
  q.file = "plain file.txt";
  ASSERT_EQ(run(q), ell_encipher::enciphered) << last_text();
  EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain file.txt"}));
  read_back(path("out"), r, "chimera", "plain_file.txt", bytes{'b', 'a', 'r', 'e'},
            scratch.path("plain"));
}

// The inputs 0 to 8 give nine different choices, all of 0 to 9 but 1. Both -1 and 9 fall back to
// 5, which 3 gives as well.
TEST(encipher_dialog_rules, default_cipher_preselection) {
  const int want[][2] = {{-1, 5}, {0, 3}, {1, 4}, {2, 8}, {3, 5}, {4, 6},
                         {5, 7},  {6, 0}, {7, 2}, {8, 9}, {9, 5}};
  for (const auto& w : want) EXPECT_EQ(def_cip_choice(w[0]), w[1]) << w[0];
  // Goes beyond the table on both sides, so inputs out of range can't give 1 either.
  for (int c = -3; c < 20; ++c) EXPECT_NE(def_cip_choice(c), 1);
}

namespace {
// Hands out ten fixed bytes b0..b9.
class ten_tap : public pool_tap {
public:
  // Runs after the array below has its initial values, so it replaces the closing 0 with the byte
  // under test.
  explicit ten_tap(std::uint8_t top) { b[9] = top; }
  // Starts over after ten bytes, so it never runs dry however much is drawn.
  bool next_byte(std::uint8_t& out) override { out = b[i++ % 10]; return true; }
  bool get_bytes(std::uint8_t* out, int n) override {
    for (int k = 0; k < n; ++k) next_byte(out[k]);
    return true;
  }
  // The first byte drawn is the lowest of the number: the expected names begin with b9, then b8
  // (01), and run down to b0 (10).
  std::uint8_t b[10] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0x01, 0};
  int i = 0;
};
}  // namespace

// b9 both leads the name and sets its length. The lengths fit 19 less b9 / 32: 31 gives 19 digits,
// 32 gives 18, and 255 gives 19 - 7 = 12. With b9 at 0 there are only 18 digits to keep.
TEST(encipher_dialog_rules, random_cipher_file_name) {
  const struct {
    int b9;
    const char* file;
    const char* want;
  } rows[] = {
      {0, "/home/u/a.txt", "/home/u/01fedcba9876543210"},      // 18 digits, whole
      {31, "/home/u/a.txt", "/home/u/1f01fedcba987654321"},    // 19
      {32, "/home/u/a.txt", "/home/u/2001fedcba98765432"},     // 18
      {255, "/home/u/a.txt", "/home/u/ff01fedcba98"},          // 12
      {31, "/a.txt", "//1f01fedcba987654321"},
  };
  for (const auto& r : rows) {
    ten_tap tap(std::uint8_t(r.b9));
    wxString out;
    ASSERT_TRUE(random_cipher_name(r.file, tap, out));
    EXPECT_EQ(out, r.want) << r.b9;
  }
  seeded_tap failing(1);
  // Even the first draw fails, and the caller's string must then keep its old value.
  failing.fail_after = 0;
  wxString out = "kept";
  EXPECT_FALSE(random_cipher_name("/a", failing, out));
  EXPECT_EQ(out, "kept");
}

// The capped front either encipherer lays out: the caller's own message for
// a failed draw, and for the intrinsic cap the primer then the header under
// the stream of the point's key, decipherable with the same key.
TEST(cap_front, says_the_callers_text_and_lays_out_primer_and_header) {
  recording_reporter rep;
  ell_domain dom;
  // Three different texts, so the one reported shows which of them was picked.
  const cap_front_texts say{"draw text", "point text", "password text"};
  const std::string header = "kid: bob domnam: p256r1 algo: aes X:";
  std::string out = "kept";
  seeded_tap failing(5);
  failing.fail_after = 0;
  EXPECT_FALSE(cap_front(failing, dom.G, intrinsic_cap_text, false, header, out, say));
  ASSERT_FALSE(rep.log.empty());
  EXPECT_EQ(rep.log.back().text, "draw text");
  EXPECT_EQ(rep.log.back().seconds, 3);

  seeded_tap tap(6);
  ASSERT_TRUE(cap_front(tap, dom.G, intrinsic_cap_text, false, header, out, say));
  const std::string body = cap_header_bytes(wxString::FromUTF8(header.c_str()));
  // The primer is followed directly by the header bytes; the intrinsic cap puts no salt in front.
  ASSERT_EQ(out.size(), std::size_t(cap_counter_len) + body.size());
  longnumber counter(cap_counter_len + 2, true);
  // The primer lies in the open at the front, and it serves as the counter for both the key and
  // the stream.
  counter.set_bytes(out.data(), cap_counter_len);
  secure_bytes key;
  ASSERT_EQ(cap_prep_point(dom.G, counter, cap_counter_len, key, cap_key_len), 1);
  cap_stream st(counter, key);
  std::string plain;
  // The stream starts with the first byte after the primer and gives one byte for each header
  // byte. XOR undoes itself, so the same stream brings the header back.
  for (std::size_t i = cap_counter_len; i < out.size(); ++i) {
    std::uint8_t s = 0;
    ASSERT_TRUE(st.next(s));
    plain += char(std::uint8_t(out[i]) ^ s);
  }
  EXPECT_EQ(plain, body);
}
