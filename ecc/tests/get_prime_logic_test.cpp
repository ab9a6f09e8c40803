// The prime generator's actions: forced start values, attempt counts and
// messages, the periodic note and its abort, conversions, random starts,
// and the search checked against GMP's primes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecc/get_prime_logic.h"
#include "ecc_dialog_test_util.h"
#include "test_util.h"

using namespace dlg_test;

namespace {

const wxString found_1 = "Prime found after 1 attempts.";
const wxString note_400 = "No prime found yet\nafter 400 attempts.";

// A prime followed by a gap of 804: the 401 odd numbers after it are
// composite, so a search from just above it fails 400 times before the
// next prime.
const char* const gap_prime_dec = "90874329411493";
// 804 above gap_prime_dec. Counted from the first odd number past that prime, candidate n is prime
// + 2n, so this one is candidate 402.
const char* const gap_next_dec = "90874329412297";

// GMP allocates the string when it is given a null buffer; free fits as long as GMP keeps its
// default allocator, and the copy into r has to come first.
std::string dec_of(const mpz_holder& v) {
  char* s = mpz_get_str(nullptr, 10, v.v);
  std::string r(s);
  free(s);
  return r;
}

mpz_holder from_dec(const wxString& text) {
  mpz_holder v;
  mpz_set_str(v.v, text.utf8_str().data(), 10);
  return v;
}

}  // namespace

// Each row runs twice, once from either field. The attempts follow from the forced start as (prime
// - forced) / step + 1, with step 2, or 4 when mod4 is set. For 1000 that is (1009 - 1001) / 2 + 1
// = 5, for 12 with mod4 (19 - 15) / 4 + 1 = 2.
TEST(GetPrime, ForcedStartsAndAttemptCounts) {
  struct c {
    const char* dec;
    bool mod4;
    // Forcing sets the lowest bit, and with mod4 the two lowest: 16 becomes 19, 13 becomes 15, and
    // 0 becomes 1 or 3.
    const char* forced;  // what the decimal search tests first
    const char* prime;
    long attempts;
  } cases[] = {
      {"10", false, "11", "11", 1},  {"11", false, "11", "11", 1},
      {"12", true, "15", "19", 2},   {"13", true, "15", "19", 2},
      {"14", true, "15", "19", 2},   {"15", true, "15", "19", 2},
      {"16", true, "19", "19", 1},   {"24", false, "25", "29", 3},
      {"0", false, "1", "3", 2},     {"0", true, "3", "3", 1},
      {"1000", false, "1001", "1009", 5},
  };
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  for (const c& k : cases) {
    // From the decimal field: the hexadecimal field shows the start as typed.
    {
      answering_reporter r;
      get_prime_fields f;
      f.dec = k.dec;
      f.only_3mod4 = k.mod4;
      wxString shown_hex;
      // The callback catches the fields while the start is on show; once the call has returned,
      // f.hex holds the prime instead.
      const prime_search_result res =
          logic.on_next_dec(f, [&](const get_prime_fields& s) { shown_hex = s.hex; });
      longnumber typed(8);
      typed.from_dec(k.dec);
      EXPECT_EQ(shown_hex, hex(typed)) << k.dec;
      EXPECT_TRUE(res.found);
      EXPECT_EQ(res.attempts, k.attempts) << k.dec;
      EXPECT_EQ(f.dec, k.prime) << k.dec;
      longnumber p(8);
      p.from_dec(k.prime);
      EXPECT_EQ(f.hex, hex(p));
      ASSERT_EQ(r.log.size(), 1u);
      EXPECT_EQ(r.log[0].text,
                wxString::Format("Prime found after %li attempts.", k.attempts));
      EXPECT_EQ(r.log[0].seconds, 3);
    }
    // From the hexadecimal field: the decimal field shows the forced start.
    {
      answering_reporter r;
      longnumber typed(8);
      typed.from_dec(k.dec);
      get_prime_fields f;
      f.hex = hex(typed);
      f.only_3mod4 = k.mod4;
      wxString shown_dec;
      const prime_search_result res =
          logic.on_next_hex(f, [&](const get_prime_fields& s) { shown_dec = s.dec; });
      // Here, unlike in the decimal run, the start on show is already forced: 24, typed in
      // hexadecimal, appears as 25.
      EXPECT_EQ(shown_dec, k.forced) << k.dec;
      EXPECT_EQ(res.attempts, k.attempts) << k.dec;
      EXPECT_EQ(f.dec, k.prime) << k.dec;
    }
  }
}

TEST(GetPrime, TheInitialDashHasNoHexAndSearchesFromOne) {
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  for (bool mod4 : {false, true}) {
    answering_reporter r;
    get_prime_fields f;  // "-" in both fields
    f.only_3mod4 = mod4;
    // The dash has no digits and is searched like a typed 0: the first candidate is 1, or 3 with
    // mod4.
    const prime_search_result res = logic.on_next_hex(f);
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log[0].text, "no hex in string");
    EXPECT_EQ(r.log[0].how, dl_test::message::news);
    EXPECT_EQ(res.attempts, mod4 ? 1 : 2) << "1 is no prime; 3 is";
    EXPECT_EQ(f.hex, "03");
    EXPECT_EQ(f.dec, "3");
  }
  {
    answering_reporter r;
    get_prime_fields f;
    const prime_search_result res = logic.on_next_dec(f);
    EXPECT_EQ(r.log[0].text, "non_number encountered\n at position 0");
    EXPECT_EQ(res.attempts, 2);
    EXPECT_EQ(f.dec, "3");
  }
}

TEST(GetPrime, APrimeStartPassesAtOnce) {
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  answering_reporter r;
  get_prime_fields f;
  f.hex = "65";  // 101
  EXPECT_EQ(logic.on_next_hex(f).attempts, 1);
  EXPECT_EQ(r.texts(), std::vector<wxString>{found_1});
}

TEST(GetPrime, TheNoteEvery400AttemptsContinuesOrAborts) {
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  {  // The oracle agrees about the gap.
    // Checked first, so that a wrong constant fails here and is not taken for a fault of the
    // search.
    mpz_holder p = from_dec(gap_prime_dec), next;
    mpz_nextprime(next.v, p.v);
    ASSERT_EQ(dec_of(next), gap_next_dec);
  }
  mpz_holder start = from_dec(gap_prime_dec);
  mpz_add_ui(start.v, start.v, 1);  // even: the search begins 2 above the prime
  const wxString start_dec = wxString::FromUTF8(dec_of(start).c_str());

  // Left to close by itself, the note lets the search go on.
  {
    answering_reporter r;
    get_prime_fields f;
    f.dec = start_dec;
    const prime_search_result res = logic.on_next_dec(f);
    EXPECT_TRUE(res.found);
    // (90874329412297 - 90874329411495) / 2 + 1 = 402. The note comes after attempt 400 and two
    // more attempts follow, hence one note and one result in the log.
    EXPECT_EQ(res.attempts, 402);
    EXPECT_EQ(f.dec, gap_next_dec);
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[0].text, note_400);
    EXPECT_EQ(r.log[0].seconds, 1) << "the decimal search's note";
    EXPECT_EQ(r.log[1].text, "Prime found after 402 attempts.");
  }
  // "Ok" on the note ends the search; the fields keep what they showed.
  for (bool from_hex : {true, false}) {
    answering_reporter r;
    // 1 stands for "Ok" and goes to the note alone; the abort message that follows gets 0.
    r.thrown_answer = [](const wxString& t) { return t == note_400 ? 1 : 0; };
    mpz_holder typed;
    mpz_set(typed.v, start.v);
    get_prime_fields f;
    // The blanks and the tab show whether the field is left as typed: a field rewritten from the
    // number would lose them.
    const std::string typed_hex = "  " + typed.hex() + "\t";
    if (from_hex)
      f.hex = wxString::FromUTF8(typed_hex.c_str());
    else
      f.dec = start_dec;
    const get_prime_fields before = f;
    const prime_search_result res = from_hex ? logic.on_next_hex(f) : logic.on_next_dec(f);
    EXPECT_FALSE(res.found);
    // The count stops at the note; attempts 401 and 402, the second of which would have found the
    // prime, are not made.
    EXPECT_EQ(res.attempts, 400);
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[0].seconds, from_hex ? 2 : 1);
    EXPECT_EQ(r.log[1].text, "Aborting search");
    EXPECT_EQ(r.log[1].seconds, 1);
    mpz_holder forced;
    mpz_add_ui(forced.v, start.v, 1);
    if (from_hex) {
      EXPECT_EQ(f.hex, before.hex) << "the user's text stays";
      EXPECT_EQ(std::string(f.dec.utf8_str().data()), dec_of(forced));
    } else {
      EXPECT_EQ(f.dec, before.dec);
      longnumber t(8);
      t.from_dec(start_dec);
      EXPECT_EQ(f.hex, hex(t)) << "the unforced start";
    }
  }
}

// Hexadecimal is read in either case and past blanks and line ends. It is written in lower case,
// two digits a byte, without leading zero bytes: 000100 becomes 0100. Zero is the exception and
// stays a single 0.
TEST(GetPrime, ConversionsNormaliseBothFields) {
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  struct c {
    const char* hex_in;
    const char* hex_out;
    const char* dec_out;
  } cases[] = {
      {"AB cd\n01", "abcd01", "11259137"},
      {"F", "0f", "15"},
      {"000100", "0100", "256"},
      {"0", "0", "0"},
  };
  for (const c& k : cases) {
    answering_reporter r;
    get_prime_fields f;
    f.hex = k.hex_in;
    logic.on_hex_to_dec(f);
    EXPECT_EQ(f.hex, k.hex_out) << k.hex_in;
    EXPECT_EQ(f.dec, k.dec_out) << k.hex_in;
    EXPECT_TRUE(r.log.empty());
    // Back again from the decimal text alone: g is a new record, so its hexadecimal field cannot
    // be a leftover of the first conversion.
    get_prime_fields g;
    g.dec = k.dec_out;
    logic.on_dec_to_hex(g);
    EXPECT_EQ(g.hex, k.hex_out);
    EXPECT_EQ(g.dec, k.dec_out);
  }
  answering_reporter r;
  get_prime_fields f;
  f.hex = "xyz";
  logic.on_hex_to_dec(f);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"no hex in string"});
  EXPECT_EQ(f.hex, "0");
  EXPECT_EQ(f.dec, "0");
}

// The count is read much as strtol would: leading blanks and a sign are accepted, whatever follows
// the digits is ignored, and text without a number counts as 0.
TEST(GetPrime, RandomStartsByByteCount) {
  dl_test::test_pool tp;
  get_prime_logic logic(tp.pool);
  struct c {
    const char* count;
    int bytes;  // -1: negative (reported, value 0)
  } cases[] = {{"0", 0}, {"abc", 0}, {"", 0}, {"  7xyz", 7}, {"+3", 3}, {"-3", -1}, {"10\n4", 10}};
  for (const c& k : cases) {
    answering_reporter r;
    get_prime_fields f;
    f.byte_count = wxString::FromUTF8(k.count).BeforeFirst('\n');
    logic.on_random_start(f);
    if (k.bytes == 0) {
      EXPECT_EQ(f.hex, "01") << k.count;
      EXPECT_EQ(f.dec, "1");
    } else if (k.bytes < 0) {
      EXPECT_EQ(f.hex, "0");
      EXPECT_EQ(f.dec, "0");
      EXPECT_EQ(r.log.front().text,
                "negative bytenumber does not\nmake sense\nAborting makerandom!");
    } else {
      // Leading zero bytes are not written, so the length varies; the lower bound allows for two
      // of them. 7 bytes give 10 to 14 digits.
      EXPECT_LE(f.hex.length(), std::size_t(2 * k.bytes)) << k.count;
      EXPECT_GE(f.hex.length(), std::size_t(2 * k.bytes - 4)) << k.count;
      longnumber h(8), d(8);
      h.from_hex(f.hex);
      d.from_dec(f.dec);
      EXPECT_EQ(h.compare(d), 0);
    }
    // The closing message comes in each row, even after the complaint about a negative count,
    // which is why that one is looked up at the front of the log.
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back().text, "Startvalue for Primesearch was set!");
    EXPECT_EQ(r.log.back().seconds, 3);
  }
  // Counts that do not fit 32 bits are clamped to the nearer limit instead of wrapping round.
  EXPECT_EQ(get_prime_logic::read_byte_count("99999999999"), INT32_MAX);
  EXPECT_EQ(get_prime_logic::read_byte_count("-99999999999"), INT32_MIN);
}

TEST(GetPrime, A1024BitRandomStartFindsTheNextPrime) {
  dl_test::test_pool tp(1024);
  get_prime_logic logic(tp.pool);
  answering_reporter r;  // notes close by themselves
  get_prime_fields f;
  f.byte_count = "128";
  logic.on_random_start(f);
  mpz_holder start(std::string(f.hex.utf8_str().data()));
  ASSERT_GE(mpz_sizeinbase(start.v, 2), 1010u);
  // Forced by hand as the search will do it; this changes nothing if the number is odd already.
  mpz_setbit(start.v, 0);

  const prime_search_result res = logic.on_next_hex(f);
  ASSERT_TRUE(res.found);
  mpz_holder found(std::string(f.hex.utf8_str().data()));
  EXPECT_EQ(from_dec(f.dec).hex(), found.hex());
  EXPECT_NE(mpz_probab_prime_p(found.v, 30), 0);
  // It is the first prime at or above the forced start.
  mpz_holder below, expect;
  // mpz_nextprime looks strictly above its argument; starting one below, it also finds a start
  // that is itself prime.
  mpz_sub_ui(below.v, start.v, 1);
  mpz_nextprime(expect.v, below.v);
  EXPECT_EQ(found.hex(), expect.hex());
  mpz_holder steps;
  mpz_sub(steps.v, found.v, start.v);
  // Both numbers are odd and the search goes up by 2: a distance of 0 means 1 attempt, a distance
  // of 10 means 6.
  EXPECT_EQ(res.attempts, long(mpz_get_ui(steps.v) / 2 + 1));
  // Counted rather than indexed: primes of this size lie about 710 apart on average, which is some
  // 355 odd candidates, so notes may well come before the result.
  EXPECT_EQ(r.count(wxString::Format("Prime found after %li attempts.", long(res.attempts))), 1);
}

TEST(GetPrime, SearchesAgreeWithGmpOnRandomStarts) {
  dl_test::test_pool tp(99);
  get_prime_logic logic(tp.pool);
  std::mt19937_64 rng(5);
  for (int i = 0; i < 12; ++i) {
    const bool mod4 = (i % 2) == 1;
    std::string h;
    for (int k = 0; k < 40; ++k) h += "0123456789abcdef"[rng() % 16];
    answering_reporter r;
    get_prime_fields f;
    f.hex = wxString::FromUTF8(h.c_str());
    f.only_3mod4 = mod4;
    ASSERT_TRUE(logic.on_next_hex(f).found);
    mpz_holder v(h);
    mpz_setbit(v.v, 0);
    // With both low bits set v is 3 mod 4, and steps of 4 keep it so; without mod4 the step is 2.
    if (mod4) mpz_setbit(v.v, 1);
    while (mpz_probab_prime_p(v.v, 30) == 0) mpz_add_ui(v.v, v.v, mod4 ? 4 : 2);
    EXPECT_EQ(std::string(f.dec.utf8_str().data()), dec_of(v)) << h;
  }
}

TEST(GetPrime, BreaksForShowingComeOutAgainWithoutATrace) {
  const wxChar zw = get_prime_logic::number_break;
  // A break follows each character, the last one included. The sum starts with a wxString because
  // a plain literal plus a character would be pointer arithmetic.
  EXPECT_EQ(get_prime_logic::with_breaks("3f"), wxString("3") + zw + "f" + zw);
  EXPECT_EQ(get_prime_logic::with_breaks(""), "");
  // Lines a user typed keep their ends; breaks already there are not doubled.
  EXPECT_EQ(get_prime_logic::with_breaks("a\nb"), wxString("a") + zw + "\nb" + zw);
  const wxString once = get_prime_logic::with_breaks("abc");
  EXPECT_EQ(get_prime_logic::with_breaks(once), once);
  for (const char* t : {"", "-", "0", "ab cd\n01", "12345678901234567890"}) {
    const wxString text = wxString::FromUTF8(t);
    EXPECT_EQ(get_prime_logic::without_breaks(get_prime_logic::with_breaks(text)), text) << t;
  }
}
