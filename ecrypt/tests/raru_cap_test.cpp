// The RARU cap: its key stream recomputed from the developments directly,
// caps of each kind taken off with the right key and refused with a wrong
// one, the reader's 2999-byte limit, and capped files from the encipher
// action read back to the carried file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ecc/builtin_domains.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/ell_encipher.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/hdr_stream.h"
#include "primitives/gruvs_develop.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/numbers.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/seeded_tap.h"

using namespace testsupport;

namespace {

// A key pair on p256r1 from a seed.
struct holder {
  ell_domain dom;
  longnumber d{40, true};
  ell_pubkey key;
  explicit holder(std::uint64_t seed) {
    longnumber bound(40);
    // The bound is q - 1, so d stays below the group order. It is a copy because decrement would
    // otherwise change the domain's own q.
    bound.copy(dom.q, false);
    bound.decrement();
    seeded_tap tap(seed);
    EXPECT_TRUE(draw_in_range(d, bound, tap));
    // ell_mult gets a copy, so d stays as drawn whatever is left in the argument. Q starts as G
    // and becomes d times G in place.
    longnumber dc(40);
    dc.copy(d, false);
    ellpt_copy(key.Q, dom.G);
    ell_mult(key.Q, dc, dom, 1);
    key.id = "carol";
    key.dom_name = dom.name;
  }
};

// [salt] primer header^stream, written with the cap's own pieces.
std::string capped_front(const std::string& header, const bytes& primer, const bytes* salt,
                         const wxString& text, bool legacy, const ellpoint* point) {
  // With a salt the front is 256 + 512 bytes before the header and text is the password. Without
  // one it is 512 bytes, the key comes from point and text is not used. point may be null only
  // when a salt is given, since the other branch dereferences it.
  longnumber counter(cap_counter_len + 2, true), s(cap_salt_len + 2);
  counter.set_bytes(primer.data(), cap_counter_len);
  secure_bytes key;
  if (salt) {
    s.set_bytes(salt->data(), cap_salt_len);
    ell_domain stretch;
    dom_stretch1024(stretch);
    EXPECT_EQ(1, cap_prep(text, s, counter, cap_counter_len, key, stretch, cap_stretch_factor,
                          cap_key_len, legacy));
  } else {
    EXPECT_EQ(1, cap_prep_point(*point, counter, cap_counter_len, key, cap_key_len));
  }
  // The primer is written as it was passed in, not as it stands in counter: cap_prep_point
  // replaces counter by a developed value, and a reader needs the raw primer to repeat that step.
  std::string out;
  if (salt) out.assign(salt->begin(), salt->end());
  out.append(primer.begin(), primer.end());
  cap_stream st(counter, key);
  for (char c : header) {
    std::uint8_t b = 0;
    EXPECT_TRUE(st.next(b));
    out += char(std::uint8_t(c) ^ b);
  }
  return out;
}

class cap_test : public folder_test {
public:
  recording_reporter rec;
};

}  // namespace

// Repeats cap_prep_point and cap_stream with the bare developments and compares 1000 bytes, one
// full 512-byte block and 488 bytes of a second, so that the preparation and the step of the
// counter between blocks are both checked.
TEST(cap_stream, blocks_are_the_developments_of_counter_and_key) {
  holder h(3);
  const bytes primer = seeded_bytes(cap_counter_len, 9);
  longnumber counter(cap_counter_len + 2, true);
  counter.set_bytes(primer.data(), cap_counter_len);
  secure_bytes key;
  ASSERT_EQ(1, cap_prep_point(h.key.Q, counter, cap_counter_len, key, cap_key_len));

  // The same preparation by hand.
  bytes w = number_bytes(h.key.Q.x);
  // The key material is x, then y, then two zero bytes: 32 + 32 + 2 = 66 on this curve. The length
  // goes into the development, so a different size has to stop the test here.
  const bytes y = number_bytes(h.key.Q.y);
  w.insert(w.end(), y.begin(), y.end());
  w.push_back(0);
  w.push_back(0);
  ASSERT_EQ(w.size(), 66u);
  ASSERT_TRUE(dev_flight_3(w.data(), std::uint32_t(w.size()), 3, 1.5f));
  // The 66 developed bytes fill the front of a 512-byte key and the other 446 stay zero.
  bytes k(512, 0);
  std::memcpy(k.data(), w.data(), w.size());
  ASSERT_EQ(bytes(key.data(), key.data() + key.size()), k);
  // Primer and key are developed together as 1024 bytes. The counter is the middle half, bytes 256
  // to 767, which covers the last 256 positions of the primer and the first 256 of the key.
  bytes buf(primer);
  buf.insert(buf.end(), k.begin(), k.end());
  ASSERT_TRUE(dev_flight_3(buf.data(), 1024, 3, 3.5f));
  bytes ctr(buf.begin() + 256, buf.begin() + 768);

  cap_stream st(counter, key);
  bytes stream(1000);
  for (auto& b : stream) ASSERT_TRUE(st.next(b));
  // ctr is kept across the two turns, so block 0 uses the prepared value plus 1 and block 1 plus
  // 2. Byte 0 is the lowest: ff ff 05 becomes 00 00 06, since the loop goes on only while a byte
  // wraps to zero.
  for (int blk = 0; blk < 2; ++blk) {
    // counter + 1 before each block, carried upwards.
    for (std::size_t i = 0; i < ctr.size() && ++ctr[i] == 0; ++i) {
    }
    // The development overwrites its input, so it gets a copy and ctr stays fit for the next step.
    bytes block(ctr);
    ASSERT_TRUE(k_develop_f4(512, block.data(), 0, nullptr, 512, k.data(), 2, 13, nullptr));
    const std::size_t n = blk == 0 ? 512 : 488;
    EXPECT_EQ(bytes(stream.begin() + blk * 512, stream.begin() + std::ptrdiff_t(blk * 512 + n)),
              bytes(block.begin(), block.begin() + std::ptrdiff_t(n)))
        << "block " << blk;
  }
}

TEST_F(cap_test, intrinsic_cap_opens_only_for_its_holder) {
  holder h(3), other(4);
  const std::string header = "kid: carol domnam: p256r1\n Bx: 0a\n By: 01 algo: aes X:";
  const std::string body = "BODYBYTES";
  put(path("c"), capped_front(header, seeded_bytes(512, 1), nullptr, "intrinsic", false,
                              &h.key.Q) + body);
  {
    store_io::work_file snip;
    std::uint64_t off = 0;
    ASSERT_EQ(1, decap_file("intrinsic", wpath("c"), snip, "X:", &h.key.Q, off, false));
    EXPECT_EQ(get_text(store_io::local(snip.path())), header);
    // off is where the body starts. An intrinsic cap has no salt, so only the primer and the
    // header come before it.
    EXPECT_EQ(off, 512 + header.size());
  }
  EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
  // The first text is right but comes with another holder's point. The other two come with the
  // right point but are not exactly "intrinsic" and so count as passwords. The file has 512 + 54 +
  // 9 = 575 bytes, fewer than the 768 that a salt and a primer need.
  for (const char* text : {"intrinsic", "Intrinsic", "intrinsic "}) {
    SCOPED_TRACE(text);
    store_io::work_file snip;
    std::uint64_t off = 0;
    const ellpoint* p = std::strcmp(text, "intrinsic") == 0 ? &other.key.Q : &h.key.Q;
    // A password cap is slow; the two misspellings stop at the salt read of
    // this short file or at a random header, both without a snippet.
    EXPECT_EQ(0, decap_file(text, wpath("c"), snip, "X:", p, off, false));
    EXPECT_FALSE(snip.ok());
    EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
  }
}

TEST_F(cap_test, password_caps_each_mode_opens_only_itself) {
  const std::string header = "kid: carol domnam: p256r1\n Bx: 0a\n By: 01 algo: threefish X:";
  const bytes salt = seeded_bytes(256, 2), primer = seeded_bytes(512, 3);
  for (bool legacy : {true, false}) {
    SCOPED_TRACE(legacy);
    put(path("c"), capped_front(header, primer, &salt, "pass word", legacy, nullptr) + "rest");
    store_io::work_file snip;
    std::uint64_t off = 0;
    ASSERT_EQ(1, decap_file("pass word", wpath("c"), snip, "X:", nullptr, off, legacy));
    EXPECT_EQ(get_text(store_io::local(snip.path())), header);
    EXPECT_EQ(off, 256 + 512 + header.size());
    snip.discard();
    // The file carries no sign of its mode, only salt, primer and enciphered header, so the caller
    // must pass the right flag. A legacy cap read with the flag false has to give 0 and no
    // snippet.
    if (legacy) {
      // The other mode, with the quick legacy stretching only in this test.
      EXPECT_EQ(0, decap_file("pass word", wpath("c"), snip, "X:", nullptr, off, !legacy));
      EXPECT_FALSE(snip.ok());
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
  }
}

TEST_F(cap_test, end_mark_must_end_within_2999_bytes) {
  holder h(3);
  const bytes primer = seeded_bytes(512, 5);
  for (std::size_t end : {2999u, 3000u}) {
    SCOPED_TRACE(end);
    // The mark takes the last two bytes: 2997 times h plus the mark is 2999 and is accepted, 2998
    // plus the mark is 3000 and is refused. The limit counts header bytes alone, as off is then
    // 512 + 2999 = 3511.
    const std::string header = std::string(end - 2, 'h') + "X:";
    put(path("c"), capped_front(header, primer, nullptr, "intrinsic", false, &h.key.Q) + "b");
    store_io::work_file snip;
    std::uint64_t off = 0;
    const int got = decap_file("intrinsic", wpath("c"), snip, "X:", &h.key.Q, off, false);
    EXPECT_EQ(got, end == 2999 ? 1 : 0);
    if (got) {
      EXPECT_EQ(off, 512 + end);
    }
    snip.discard();
    EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
  }
}

TEST_F(cap_test, a_file_cut_inside_the_header_leaves_no_snippet) {
  holder h(3);
  const std::string header = "kid: carol domnam: p256r1\n Bx: 0a\n By: 01 algo: aes X:";
  const std::string full = capped_front(header, seeded_bytes(512, 1), nullptr, "intrinsic",
                                        false, &h.key.Q);
  // The cuts fall inside the primer (100), ten bytes into the header (522) and one byte before its
  // end (565 of 566), where only the colon of the mark is lacking.
  for (std::size_t cut : {std::size_t(100), std::size_t(512 + 10), full.size() - 1}) {
    put(path("c"), full.substr(0, cut));
    store_io::work_file snip;
    std::uint64_t off = 0;
    EXPECT_EQ(0, decap_file("intrinsic", wpath("c"), snip, "X:", &h.key.Q, off, false));
    EXPECT_FALSE(snip.ok());
    EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
  }
  // The file is still the one cut last, which gives 0 anyway, so it is the message that shows a
  // 51-character mark being refused for its length.
  store_io::work_file snip;
  std::uint64_t off = 0;
  EXPECT_EQ(0, decap_file("intrinsic", wpath("c"), snip, std::string(51, 'm'), &h.key.Q, off,
                          false));
  EXPECT_EQ(rec.log.back().text, "Are you Nuts!\nMore than 50 chars Endmark is crazy\nAborting!");
  EXPECT_EQ(listing(), (std::vector<std::string>{"c"}));
}

TEST_F(cap_test, capped_encipherment_reads_back) {
  holder h(3);
  ell_domain cur, work;
  dom_list portfolio;
  seeded_tap tap(12);
  ell_encipher_env env{cur, portfolio, tap, {}, {}};
  wxString asked;
  int answer = 1;
  wxString reply = "intrinsic";
  // The question captures answer and reply by reference, so the loop at the end can change the
  // answer without building a new env. asked keeps the preset text that the action offered.
  env.ask_cap = [&](wxString& text, bool& legacy) {
    asked = text;
    EXPECT_FALSE(legacy);
    text = reply;
    return answer;
  };
  const bytes plain = pattern_bytes(5000, 4);
  put(path("p.bin"), plain);
  ell_encipher_request q;
  q.file = wpath("p.bin");
  q.domain = "p256r1";
  q.recipient = &h.key;
  h.key.Q.x.to_hex(q.ax, false);
  h.key.Q.y.to_hex(q.ay, false);
  q.algo = "flightx";
  q.cap = true;
  q.output = wpath("p.ec");
  ell_encipher act(env);
  ASSERT_EQ(act.run(q, work), ell_encipher::enciphered);
  EXPECT_EQ(asked, "intrinsic");

  store_io::work_file snip;
  std::uint64_t off = 0;
  ASSERT_EQ(1, decap_file("intrinsic", wpath("p.ec"), snip, "X:", &h.key.Q, off, false));
  const std::string header = get_text(store_io::local(snip.path()));
  snip.discard();
  // Each buffer holds the 1000 characters the format allows plus the closing zero. A blank in the
  // format matches any run of white space, so it also takes the line feeds of the header.
  char x[1001] = {}, y[1001] = {};
  ASSERT_EQ(2, std::sscanf(header.c_str(), "kid: carol domnam: p256r1 Bx: %1000s By: %1000s", x, y));
  ellpoint B;
  B.x.from_hex(x);
  B.y.from_hex(y);
  B.inf = 0;
  secure_bytes key;
  ASSERT_TRUE(file_key_for(h.dom, h.d, B, key));
  temp_folder scratch;
  cipher_triple t;
  ASSERT_TRUE(elliptic_hdr_triple("flightx", t));
  ASSERT_TRUE(decipher_by_algo2(off, path("p.ec").c_str(), scratch.path("o").c_str(), key.data(),
                                int(key.size()), t.rounds, t.depth, t.half, 1, "flightx", false));
  const bytes got = read_file(scratch.path("o"));
  const std::string s(got.begin(), got.end());
  // The body opens with 30 random bytes. The search starts after them, so that a chance mark among
  // them is not taken for the end of the name; the plain file then follows the three characters of
  // the mark.
  const std::size_t end = s.find(" X:", 30);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(s.substr(30, 13), " fnam: p.bin ");
  EXPECT_EQ(bytes(got.begin() + std::ptrdiff_t(end + 3), got.end()), plain);

  // Aborted, escaped or closed: nothing written, an existing output kept.
  for (int a : {0, -1, 5101}) {
    answer = a;
    put(path("p.ec"), "keep");
    // The snapshot is taken once the old output is in place, so equality means that its content
    // survived and that no work file was left.
    const auto before = snapshot();
    rec.log.clear();
    EXPECT_EQ(act.run(q, work), ell_encipher::stopped);
    EXPECT_EQ(rec.log.back().text, "Aborted, do nothing!");
    EXPECT_EQ(rec.log.back().seconds, 3);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(cap_test, password_capped_encipherment_reads_back) {
  holder h(3);
  ell_domain cur, work;
  dom_list portfolio;
  seeded_tap tap(13);
  ell_encipher_env env{cur, portfolio, tap, {}, [](wxString& text, bool& legacy) {
                         text = "Intrinsic";  // another case: a password
                         legacy = true;
                         return 1;
                       }};
  put(path("p.bin"), "small");
  ell_encipher_request q;
  q.file = wpath("p.bin");
  q.domain = "p256r1";
  q.recipient = &h.key;
  h.key.Q.x.to_hex(q.ax, false);
  h.key.Q.y.to_hex(q.ay, false);
  q.algo = "aes";
  q.cap = true;
  q.output = wpath("p.ec");
  ell_encipher act(env);
  ASSERT_EQ(act.run(q, work), ell_encipher::enciphered);
  store_io::work_file snip;
  std::uint64_t off = 0;
  // No point is passed, because a password cap opens without the recipient's key.
  ASSERT_EQ(1, decap_file("Intrinsic", wpath("p.ec"), snip, "X:", nullptr, off, true));
  const std::string header = get_text(store_io::local(snip.path()));
  EXPECT_EQ(header.rfind("kid: carol domnam: p256r1\n Bx: ", 0), 0u);
  EXPECT_EQ(header.substr(header.size() - 13), " algo: aes X:");
  EXPECT_EQ(off, 256 + 512 + header.size());
}

// Whole cipher files from a fixed pool, frozen: any change of a byte of
// header, cap, inner head or body breaks files other installations read.
// (QK_FREEZE_GOLDEN=1 writes them anew after a deliberate format change.)
TEST_F(cap_test, golden_files_from_a_seeded_pool) {
  // The key of seed 3 goes into the frozen bytes, as do the tap seed and the text below. Changing
  // one of them changes the files without any change of format.
  holder h(3);
  const struct {
    const char* file;
    const char* algo;
    bool cap;
    const char* text;
    bool legacy;
  } rows[] = {
      {"golden_aes.ec", "aes", false, "", false},
      {"golden_w_ryo_9h.ec", "W_ryo_9h", false, "", false},
      {"golden_intrinsic.ec", "chimera", true, "intrinsic", false},
      {"golden_password.ec", "Gruvs_lc", true, "pw", true},
  };
  const bool freeze = std::getenv("QK_FREEZE_GOLDEN") != nullptr;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    ell_domain cur, work;
    dom_list portfolio;
    seeded_tap tap(2024);
    ell_encipher_env env{cur, portfolio, tap, {}, [&](wxString& text, bool& legacy) {
                           text = r.text;
                           legacy = r.legacy;
                           return 1;
                         }};
    put(path("p.txt"), pattern_letters(100, 7));
    ell_encipher_request q;
    q.file = wpath("p.txt");
    q.domain = "p256r1";
    q.recipient = &h.key;
    h.key.Q.x.to_hex(q.ax, false);
    h.key.Q.y.to_hex(q.ay, false);
    q.algo = r.algo;
    q.cap = r.cap;
    q.output = wpath("out");
    ell_encipher act(env);
    ASSERT_EQ(act.run(q, work), ell_encipher::enciphered);
    const std::string golden = std::string(QK_TEST_DATA) + "/" + r.file;
    // When freezing, the golden file is written first, so the comparison after it only proves that
    // the file was stored. A run without the variable is the real check.
    if (freeze) write_file(golden, get(path("out")));
    EXPECT_EQ(get(path("out")), read_file(golden));
  }
}

// The cap key of an encipherment: "intrinsic" once, a password twice (the
// repeat preset to "intrinsic" again, so Enter alone never confirms it),
// never an empty one.
TEST(ask_encipher_cap, a_password_is_typed_twice_and_never_empty) {
  const struct {
    const char* what;
    // A null text leaves the preset as it is, like pressing Enter alone.
    std::vector<std::pair<int, const char*>> answers;  // per question: result, text
    bool taken;
    const char* message;  // nullptr: none
  } cases[] = {
      {"intrinsic", {{1, "intrinsic"}}, true, nullptr},
      {"password twice", {{1, "cap pw"}, {1, "cap pw"}}, true, nullptr},
      {"repeat differs", {{1, "cap pw"}, {1, "cap pv"}}, false,
       "The two passwords differ!\naborting."},
      {"repeat left as preset", {{1, "cap pw"}, {1, nullptr}}, false,
       "The two passwords differ!\naborting."},
      {"repeat aborted", {{1, "cap pw"}, {0, nullptr}}, false, "Aborted, do nothing!"},
      {"empty", {{1, ""}}, false, "Empty passphrase - aborting"},
      {"aborted", {{0, nullptr}}, false, "Aborted, do nothing!"},
  };
  for (const auto& c : cases) {
    testsupport::recording_reporter rec;
    std::size_t at = 0;
    std::vector<std::string> presets;
    auto ask = [&](wxString& text, bool&) {
      presets.push_back(std::string(text.utf8_str()));
      // at() throws when more questions come than the row lists; the count checked after the call
      // catches fewer.
      const auto& a = c.answers.at(at++);
      if (a.second) text = wxString::FromUTF8(a.second);
      return a.first;
    };
    wxString text;
    bool legacy = false;
    EXPECT_EQ(ask_encipher_cap(ask, text, legacy, "Aborted, do nothing!"), c.taken) << c.what;
    EXPECT_EQ(at, c.answers.size()) << c.what;
    for (const std::string& p : presets) EXPECT_EQ(p, "intrinsic") << c.what;
    if (c.taken) EXPECT_EQ(text, wxString::FromUTF8(c.answers[0].second)) << c.what;
    if (c.message) {
      EXPECT_TRUE(rec.saw(c.message)) << c.what << rec.all();
    } else {
      EXPECT_TRUE(rec.log.empty()) << c.what << rec.all();
    }
  }
}
