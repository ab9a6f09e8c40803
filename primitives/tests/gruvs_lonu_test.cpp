// Mixing, absorbing and keyed encoding of numbers, and the byte statistics
// of counter_chain_freq.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "bignum/longnumber.h"
#include "primitives/gruvs.h"
#include "testsupport/bytes.h"
#include "testsupport/output.h"
#include "primitives/lonu_code.h"
#include "gruvs_test_util.h"

namespace {

using testsupport::bytes;
using testsupport::mt_bytes;
using testsupport::printed;

// A number holding exactly these bytes (capacity = their count), recounted.
void set(longnumber& x, const bytes& b) {
  if (b.empty()) {
    x.setzero();
    return;
  }
  ASSERT_EQ(x.set_bytes(b.data(), std::int32_t(b.size())), 1);
  x.setsize(true);
}
bytes value_bytes(longnumber& x, std::uint32_t n) { return bytes(x.buf, x.buf + n); }

// A random value of exactly len significant bytes (top byte non-zero).
bytes value_of_length(std::size_t len, std::uint32_t seed) {
  bytes b = mt_bytes(len, seed);
  if (len > 0 && b[len - 1] == 0) b[len - 1] = 0x5C;
  return b;
}

const char* const names[] = {"Yeffg_7_1", "Gruvs_o5", "Gruvs_l", "flightx", "Gruvs_lc"};

TEST(LonuCode, RoundTripsOverLengthsKeysAndNames) {
  // Every length up to 64 bytes with all five names; longer lengths up to
  // 2011 bytes in steps of 31 (odd and even), one name per length in turn;
  // key lengths from 1 to 64 bytes.
  std::vector<std::size_t> lengths;
  for (std::size_t L = 0; L <= 64; ++L) lengths.push_back(L);
  for (std::size_t L = 95; L < 2010; L += 31) lengths.push_back(L);
  lengths.push_back(2010);
  lengths.push_back(2011);
  int seed = 0;
  for (std::size_t L : lengths) {
    for (const char* name : names) {
      ++seed;
      if (L > 64 && seed % 5 != int(L % 5)) continue;
      const std::size_t keylen = 1 + std::size_t(seed) % 64;
      longnumber key, x;
      set(key, value_of_length(keylen, std::uint32_t(seed) * 3));
      const bytes plain = value_of_length(L, std::uint32_t(seed));
      set(x, plain);
      SCOPED_TRACE(std::string(name) + " L " + std::to_string(L));
      ASSERT_EQ(x.lonu_encode(key, name), 1);
      const std::uint32_t S = L <= 13 ? 14 : std::uint32_t(L + (L % 2));
      EXPECT_EQ(x.used, S);
      EXPECT_NE(value_bytes(x, S), [&] {
        bytes p = plain;
        p.resize(S, 0);
        return p;
      }());
      ASSERT_EQ(x.lonu_decode(key, name), 1);
      EXPECT_EQ(x.used, S);
      x.setsize(true);
      EXPECT_EQ(x.used, std::uint32_t(L));
      EXPECT_EQ(value_bytes(x, std::uint32_t(L)), plain);
    }
  }
}

TEST(LonuCode, WorkingLengths) {
  longnumber key;
  set(key, value_of_length(20, 1));
  const std::pair<std::size_t, std::uint32_t> cases[] = {
      {0, 14}, {1, 14}, {13, 14}, {14, 14}, {15, 16}, {16, 16}, {2011, 2012}};
  for (auto [L, S] : cases) {
    longnumber x;
    set(x, value_of_length(L, std::uint32_t(L) + 7));
    ASSERT_EQ(x.lonu_encode(key, "Gruvs_l"), 1);
    EXPECT_EQ(x.used, S) << L;
  }
}

TEST(LonuCode, WrongKeyOrNameAndNoRoundFunction) {
  longnumber key, other, x;
  set(key, value_of_length(32, 2));
  set(other, value_of_length(32, 3));
  const bytes plain = value_of_length(40, 4);
  set(x, plain);
  ASSERT_EQ(x.lonu_encode(key, "Gruvs_o5"), 1);
  longnumber y;
  y.copy(x, false);
  EXPECT_EQ(printed([&] { EXPECT_EQ(y.lonu_decode(other, "Gruvs_o5"), 1); }), "");
  EXPECT_NE(value_bytes(y, 40), plain);
  y.copy(x, false);
  EXPECT_EQ(y.lonu_decode(key, "Gruvs_o2"), 1);
  EXPECT_NE(value_bytes(y, 40), plain);
  // "aes" has no round function: the number is left at its working length.
  longnumber z;
  const bytes odd = value_of_length(15, 5);
  set(z, odd);
  EXPECT_EQ(printed([&] { EXPECT_EQ(z.lonu_encode(key, "aes"), 0); }), "roundfun ERROR!");
  EXPECT_EQ(z.used, 16u);
  EXPECT_EQ(value_bytes(z, 15), odd);
  EXPECT_EQ(z.buf[15], 0);
}

// An encoded value of working length S whose top two bytes are zero, and
// the value it encodes (found by deciphering the chosen code).
void forced_code(longnumber& key, const char* name, std::uint32_t S, bytes& code, bytes& plain) {
  for (std::uint32_t seed = 1;; ++seed) {
    code = mt_bytes(S, seed * 977);
    code[S - 1] = 0;
    code[S - 2] = 0;
    if (code[S - 3] == 0) code[S - 3] = 1;
    longnumber x(S);
    std::memcpy(x.buf, code.data(), S);
    x.used = S;
    x.counted = 1;
    ASSERT_EQ(x.lonu_decode(key, name), 1);
    if (x.buf[S - 1] != 0) {  // a value of exactly S bytes
      plain = value_bytes(x, S);
      return;
    }
  }
}

TEST(LonuCode, StoredLengthRestoresCodesWithZeroTopBytes) {
  longnumber key;
  set(key, value_of_length(64, 8));
  for (const char* name : {"Gruvs_l", "Yeffg_7_1"}) {
    for (std::uint32_t S : {16u, 64u, 2012u}) {
      SCOPED_TRACE(std::string(name) + " S " + std::to_string(S));
      bytes code, plain;
      forced_code(key, name, S, code, plain);
      // The value does encode to the chosen code ...
      longnumber x;
      set(x, plain);
      ASSERT_EQ(x.lonu_encode(key, name), 1);
      ASSERT_EQ(value_bytes(x, S), code);
      // Stored with its full working length (taken before to_hex, which
      // recounts the number) ...
      const wxString stored = lonu_coded_hex(x);
      longnumber coded(S);
      ASSERT_EQ(coded.copy(x, false), 1);
      // ... while hexadecimal text without its zero top bytes brings it back
      // two bytes short: the length rule alone decodes it wrongly.
      wxString plain_hex;
      ASSERT_EQ(x.to_hex(plain_hex, false), 1);
      longnumber old_reader;
      ASSERT_EQ(old_reader.from_hex(plain_hex), 1);
      old_reader.setsize(true);
      EXPECT_EQ(old_reader.used, S - 2);
      ASSERT_EQ(old_reader.lonu_decode(key, name), 1);
      EXPECT_NE(value_bytes(old_reader, S - 2), bytes(plain.begin(), plain.end() - 2));
      // The stored text decodes to the value.
      EXPECT_EQ(stored.length(), 2 * std::size_t(S));
      EXPECT_EQ(lonu_coded_length(stored), S);
      longnumber reader;
      ASSERT_EQ(reader.from_hex(stored), 1);
      ASSERT_EQ(reader.lonu_decode(key, name, lonu_coded_length(stored)), 1);
      EXPECT_EQ(value_bytes(reader, S), plain);
      // A number file written from the code holds its S bytes and 4 zero
      // bytes; its size gives the length back.
      const std::string path = testing::TempDir() + "gruvs_lonu_code.lonufil";
      ASSERT_EQ(coded.write_lonufil(path), 1);
      const std::uint32_t file_bytes = std::uint32_t(wxFileName::GetSize(path).GetValue());
      EXPECT_EQ(file_bytes, S + longnumber::lonufil_tail_bytes);
      longnumber from_file;
      ASSERT_EQ(from_file.read_lonufil(path), 1);
      ASSERT_EQ(from_file.lonu_decode(key, name, file_bytes - longnumber::lonufil_tail_bytes), 1);
      EXPECT_EQ(value_bytes(from_file, S), plain);
      wxRemoveFile(path);
      // Values the length rule handles decode the same with a stored length.
      longnumber again, with_len;
      set(again, plain);
      ASSERT_EQ(again.lonu_encode(key, name), 1);
      again.buf[S - 1] = 0x33;  // some code of full length
      with_len.copy(again, false);
      ASSERT_EQ(again.lonu_decode(key, name), 1);
      ASSERT_EQ(with_len.lonu_decode(key, name, S), 1);
      EXPECT_EQ(value_bytes(again, S), value_bytes(with_len, S));
    }
  }
}

TEST(LonuCode, OneZeroTopByteComesBackByTheLengthRule) {
  // A code whose top byte alone is zero recounts to an odd length, which the
  // length rule lengthens back to S.
  longnumber key;
  set(key, value_of_length(16, 9));
  for (std::uint32_t seed = 1; seed < 4000; ++seed) {
    longnumber x;
    const bytes plain = value_of_length(30, seed);
    set(x, plain);
    ASSERT_EQ(x.lonu_encode(key, "Gruvs_l"), 1);
    if (x.buf[29] != 0 || x.buf[28] == 0) continue;
    wxString hex;
    x.to_hex(hex, false);
    longnumber r;
    r.from_hex(hex);
    r.setsize(true);
    EXPECT_EQ(r.used, 29u);
    ASSERT_EQ(r.lonu_decode(key, "Gruvs_l"), 1);
    EXPECT_EQ(value_bytes(r, 30), plain);
    return;
  }
  FAIL() << "no code with one zero top byte found";
}

TEST(LonuMix, Scramblers) {
  // lonu_mix_add on a 2-byte number, mode 2: bytes 0 and used - 1 only.
  longnumber two;
  set(two, {0x10, 0x20});
  ASSERT_EQ(two.lonu_mix_add(5, 9, 2), 1);
  EXPECT_EQ(value_bytes(two, 2), (bytes{0x15, 0x25}));
  longnumber zero;
  EXPECT_EQ(zero.lonu_mix_add(1, 1, 2), 0);
  // One used byte: the scramblers refuse and change nothing.
  longnumber one;
  set(one, {0x77});
  EXPECT_EQ(one.lonu_mix_a(1), 0);
  EXPECT_EQ(one.lonu_mix_b(1), 0);
  EXPECT_EQ(one.buf[0], 0x77);
  // The top byte of the capacity is never read or changed.
  for (std::uint32_t cap : {3u, 9u, 40u, 257u}) {
    longnumber x(cap);
    const bytes b = mt_bytes(cap - 1, cap);
    std::memcpy(x.buf, b.data(), cap - 1);
    x.buf[0] |= 1;
    x.counted = 0;
    x.setsize(true);
    longnumber y(cap);  // a copy keeps this capacity
    y.copy(x, false);
    ASSERT_EQ(y.capacity, cap);
    ASSERT_EQ(x.lonu_mix_a(3), 1);
    ASSERT_EQ(y.lonu_mix_b(3), 1);
    EXPECT_EQ(x.buf[cap - 1], 0);
    EXPECT_EQ(y.buf[cap - 1], 0);
    // A different top byte changes nothing below it.
    longnumber z(cap);
    std::memcpy(z.buf, b.data(), cap - 1);
    z.buf[0] |= 1;
    z.buf[cap - 1] = 0xAB;
    z.counted = 0;
    z.setsize(true);
    longnumber zz(cap);
    zz.copy(z, false);
    ASSERT_EQ(z.lonu_mix_a(3), 1);
    ASSERT_EQ(zz.lonu_mix_b(3), 1);
    longnumber xa(cap), xb(cap);
    std::memcpy(xa.buf, b.data(), cap - 1);
    xa.buf[0] |= 1;
    xa.counted = 0;
    xa.setsize(true);
    xb.copy(xa, false);
    xa.lonu_mix_a(3);
    xb.lonu_mix_b(3);
    EXPECT_EQ(value_bytes(z, cap - 1), value_bytes(xa, cap - 1));
    EXPECT_EQ(value_bytes(zz, cap - 1), value_bytes(xb, cap - 1));
    EXPECT_EQ(z.buf[cap - 1], 0xAB);
  }
}

TEST(LonuMix, ScrambleAndDevelopKeepTheLength) {
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    const std::size_t L = 2 + seed % 40;
    longnumber x, y;
    set(x, value_of_length(L, seed));
    set(y, value_of_length(L, seed));
    ASSERT_EQ(x.lonu_scramble(2, 0), 1);
    ASSERT_EQ(y.lonu_develop_b(2, 0), 1);
    x.setsize(true);
    y.setsize(true);
    EXPECT_EQ(x.used, L);
    EXPECT_EQ(y.used, L);
  }
  // Count 0: the two copies cancel and 42 takes the top position.
  for (std::size_t L : {2u, 5u, 64u}) {
    longnumber x;
    set(x, value_of_length(L, 3));
    ASSERT_EQ(x.lonu_develop_b(0, 0), 1);
    bytes want(L, 0);
    want[L - 1] = 42;
    EXPECT_EQ(value_bytes(x, std::uint32_t(L)), want);
    x.setsize(true);
    EXPECT_EQ(x.used, L);
  }
  // The short-number warning.
  longnumber s;
  set(s, value_of_length(24, 4));
  EXPECT_EQ(printed([&] { s.lonu_scramble(1, 1); }),
            "Warning!!!\n Random Longnumber too short\n WEAK random numbers!");
  set(s, value_of_length(25, 4));
  EXPECT_EQ(printed([&] { s.lonu_scramble(1, 1); }), "");
}

TEST(LonuMix, AbsorbLayouts) {
  // A 2011-byte state with a 4-byte value, keep 2011: W = 2015, no fill, all
  // developed, bytes 2..2012 kept.
  {
    longnumber state, v;
    const bytes s = value_of_length(2011, 5), vb = value_of_length(4, 6);
    set(state, s);
    set(v, vb);
    bytes T = s;
    T.insert(T.end(), vb.begin(), vb.end());
    develop_o(T.data(), 2015, 3, 2, 0);
    ASSERT_EQ(state.lonu_absorb(3, &v, 2011, 0, 0), 1);
    EXPECT_EQ(state.capacity, 2011u);
    EXPECT_EQ(value_bytes(state, 2011), bytes(T.begin() + 2, T.begin() + 2013));
  }
  // Capacity 20, used 20, no other, keep 64: the fill repeats the number's
  // bytes undeveloped; only bytes 0..19 are developed.
  {
    longnumber x;
    const bytes b = value_of_length(20, 7);
    set(x, b);
    bytes T(64);
    for (int i = 0; i < 64; ++i) T[i] = b[i % 20];
    develop_o(T.data(), 20, 2, 2, 0);
    ASSERT_EQ(x.lonu_absorb(2, nullptr, 64, 0, 0), 1);
    EXPECT_EQ(value_bytes(x, 64), T);
  }
  // lonu_absorb_b of a 64-byte key, no other, keep 32: the whole 64 bytes
  // scrambled, bytes 16..47 kept.
  {
    longnumber k, ref;
    const bytes b = value_of_length(64, 8);
    set(k, b);
    set(ref, b);
    ASSERT_EQ(ref.lonu_develop_b(5, 0), 1);
    ASSERT_EQ(k.lonu_absorb_b(5, nullptr, 32, 0, 0), 1);
    EXPECT_EQ(value_bytes(k, 32), bytes(ref.buf + 16, ref.buf + 48));
  }
  // Too short a work length: nothing changes.
  longnumber one;
  set(one, {9});
  EXPECT_EQ(one.lonu_absorb(1, nullptr, 1, 0, 0), 0);
  EXPECT_EQ(one.buf[0], 9);
}

TEST(LonuMix, DevelopLn2) {
  longnumber one, big;
  set(one, {1});
  EXPECT_EQ(printed([&] { EXPECT_EQ(one.lonu_develop_ln2(0, 0), 0); }),
            "irregular lonu-size, aborting");
  set(big, value_of_length(32001, 9));
  EXPECT_EQ(printed([&] { EXPECT_EQ(big.lonu_develop_ln2(0, 0), 0); }),
            "irregular lonu-size, aborting");
  EXPECT_EQ(value_bytes(big, 32001), value_of_length(32001, 9));
  longnumber x;
  const bytes b = value_of_length(100, 10);
  set(x, b);
  bytes want = b;
  develop_ln2(want.data(), 100, 2, 3, 1, 1);
  if (want[99] == 0) {
    std::size_t i = 0;
    while (want[i] == 0) ++i;
    want[99] = want[i];
  }
  ASSERT_EQ(x.lonu_develop_ln2(0, 0), 1);
  EXPECT_EQ(value_bytes(x, 100), want);
  EXPECT_EQ(x.used, 100u);
}

TEST(CounterChainFreq, CountsTheBlocksOfTheCounter) {
  std::int32_t hist[256];
  ASSERT_EQ(counter_chain_freq(hist, 1, 16, "bytperm_solo", 2), 1);
  std::int32_t want[256] = {};
  for (int c = 0; c < 16; ++c) {
    bytes w(16, 0);
    w[0] = std::uint8_t(c);
    bytperm(16, w.data(), w.data(), 2);
    for (std::uint8_t v : w) ++want[v];
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(hist[i], want[i]) << i;
  // A target that ends inside a block, and the chained tests.
  ASSERT_EQ(counter_chain_freq(hist, 1, 100, "mult_a_add_a", 1), 1);
  std::int32_t total = 0;
  for (int i = 0; i < 256; ++i) total += hist[i];
  EXPECT_EQ(total, 256);
  EXPECT_EQ(printed([&] { EXPECT_EQ(counter_chain_freq(hist, 1, 16, "nothing", 1), 0); }),
            "unknown test in counter chain freq");
}


// Frozen results of the number operations on values of 257, 1000 and 4096
// bytes (data/gruvs_lonu_golden.txt; rewrite only after a deliberate change:
// QK_WRITE_GOLDEN=<path> primitives_tests --gtest_filter=LonuGolden.*).
TEST(LonuGolden, FrozenResults) {
  using op = std::function<int(longnumber&)>;
  static const gruvs_test::bytes k64 = gruvs_test::seeded_bytes(64, 64), o4 = gruvs_test::seeded_bytes(4, 4);
  auto with = [](const gruvs_test::bytes& b, const std::function<int(longnumber&, longnumber&)>& f) {
    return [b, f](longnumber& x) {
      longnumber other;
      set(other, b);
      return f(x, other);
    };
  };
  const std::vector<std::pair<std::string, op>> ops = {
      {"mix_add_127_1_2", [](longnumber& x) { return x.lonu_mix_add(127, 1, 2); }},
      {"mix_add_63_7_1", [](longnumber& x) { return x.lonu_mix_add(63, 7, 1); }},
      {"mix_a_3", [](longnumber& x) { return x.lonu_mix_a(3); }},
      {"mix_b_3", [](longnumber& x) { return x.lonu_mix_b(3); }},
      {"develop_o_2_3_2", [](longnumber& x) { return x.lonu_develop_o(2, 3, 2); }},
      {"scramble_2", [](longnumber& x) { return x.lonu_scramble(2, 0); }},
      {"develop_b_2", [](longnumber& x) { return x.lonu_develop_b(2, 0); }},
      {"develop_b_5", [](longnumber& x) { return x.lonu_develop_b(5, 0); }},
      {"absorb_3_o4_keep", with(o4, [](longnumber& x, longnumber& o) {
         return x.lonu_absorb(3, &o, x.capacity, 0, 0);
       })},
      {"absorb_2_k64_keep64", with(k64, [](longnumber& x, longnumber& o) {
         return x.lonu_absorb(2, &o, 64, 0, 0);
       })},
      {"absorb_2_fill", [](longnumber& x) { return x.lonu_absorb(2, nullptr, x.capacity + 300, 0, 0); }},
      {"absorb_b_5_keep32", [](longnumber& x) { return x.lonu_absorb_b(5, nullptr, 32, 0, 0); }},
      {"absorb_b_3_o4", with(o4, [](longnumber& x, longnumber& o) {
         return x.lonu_absorb_b(3, &o, x.capacity, 600, 0);
       })},
      {"develop_ln2", [](longnumber& x) { return x.lonu_develop_ln2(0, 0); }},
  };
  std::vector<std::pair<std::string, op>> all = ops;
  for (const char* name : {"Yeffg_7_1", "Gruvs_o5", "Gruvs_l", "flightx", "Gruvs_lc", "Gruvs_ld",
                           "Gruvs_lb", "Gruvs_3"}) {
    all.push_back({std::string("encode_") + name, with(k64, [name](longnumber& x, longnumber& k) {
                     return x.lonu_encode(k, name);
                   })});
  }
  const char* write_to = std::getenv("QK_WRITE_GOLDEN");
  std::map<std::string, std::string> frozen;
  if (write_to == nullptr) {
    frozen = gruvs_test::load_golden(std::string(QK_TEST_DATA) + "/gruvs_lonu_golden.txt");
    ASSERT_FALSE(frozen.empty()) << "golden file missing";
  }
  std::ostringstream out;
  out << "# Frozen results of the longnumber mixing and encoding: operation, input\n"
         "# length, FNV-1a 64 and first bytes of used and the capacity bytes.\n";
  for (const auto& [name, f] : all) {
    for (std::size_t n : {257u, 1000u, 4096u}) {
      longnumber x;
      set(x, value_of_length(n, std::uint32_t(n)));
      EXPECT_EQ(f(x), 1) << name;
      gruvs_test::bytes result = {std::uint8_t(x.used), std::uint8_t(x.used >> 8)};
      result.insert(result.end(), x.buf, x.buf + x.capacity);
      const std::string id = name + " " + std::to_string(n);
      const std::string got = gruvs_test::digest(result);
      out << id << " " << got << "\n";
      if (write_to == nullptr) {
        const auto it = frozen.find(id);
        ASSERT_NE(it, frozen.end()) << "no frozen value for " << id;
        EXPECT_EQ(got, it->second) << id;
      }
    }
  }
  if (write_to != nullptr) std::ofstream(write_to) << out.str();
}

}  // namespace
