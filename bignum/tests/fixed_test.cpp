// The fixed cases: worked examples, bookkeeping (capacities, used, counted,
// topbit) and the stated side effects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "test_util.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"

namespace {

// Runs f with stdout redirected and returns what it printed. The callers put their return-value
// check inside the lambda, so one call covers both the code and its message. The whole text is
// compared, so even an extra newline fails. Captures can't be nested.
std::string captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Byte 0 holds the number of pairs, so a table is 2 * count + 1 bytes long: "01 01 01" has count 1
// and three bytes, and an empty table is the single byte 00.
std::string table_hex(const std::uint8_t* t) {
  std::string s;
  char b[4];
  for (int i = 0; i < 2 * t[0] + 1; ++i) {
    std::snprintf(b, sizeof b, "%02X", t[i]);
    s += (i ? " " : "") + std::string(b);
  }
  return s;
}

// Sets x and hands it back, so that two numbers can be set and compared in one expression. The two
// must be different objects, or the second value replaces the first.
longnumber& num(longnumber& x, std::uint32_t v) {
  x.set_int(v);
  return x;
}

}  // namespace

// The source has capacity 10. A destination of 16 is 6 above it and is kept, 20 is 10 above and
// shrinks to 10, and 6 is too small and grows to 10.
TEST(Bookkeeping, CopyReusesWithinEightBytes) {
  for (auto [dst_cap, want] : {std::pair<std::uint32_t, std::uint32_t>{16, 16}, {20, 10}, {6, 10}}) {
    longnumber src(10), dst(dst_cap);
    // Writing into buf goes past the bookkeeping, so counted is cleared by hand. The copy still
    // has to come out with used 1 and counted 1.
    src.buf[0] = 7;
    src.counted = 0;
    ASSERT_EQ(dst.copy(src, false), 1);
    EXPECT_EQ(dst.capacity, want) << dst_cap;
    EXPECT_EQ(dst.used, 1u);
    EXPECT_EQ(dst.counted, 1);
  }
}

TEST(Bookkeeping, GrowSetIntShiftsAndFill) {
  longnumber a(100);
  a.set_int(0x030201);
  // set_int picks a capacity of its own (4 becomes 6 below), so the resize pins it at 100 first.
  // grow(4) then cuts as well as enlarges: three used bytes plus 4 gives 7.
  a.resize(100, false);
  EXPECT_EQ(a.grow(4), 1);
  EXPECT_EQ(a.capacity, 7u);
  longnumber b(4);
  b.set_int(0);
  EXPECT_EQ(b.capacity, 6u);
  b.set_int(0xFFFFFFFF);
  EXPECT_EQ(b.used, 4u);
  EXPECT_EQ(b.topbit, 31);
  longnumber c(8);
  // The single bit moves from 7 to 8, across the byte border, so used must rise to 2 while counted
  // stays set.
  c.set_int(0x80);
  c.shl1();
  EXPECT_EQ(c.used, 2u);
  EXPECT_EQ(c.topbit, 8);
  EXPECT_EQ(c.counted, 1);
  EXPECT_EQ(c.low_u32(), 0x100u);
  // Shifting out the last bit must give the form of zero: used 0 and topbit -1.
  c.set_int(1);
  c.shr1();
  EXPECT_EQ(c.used, 0u);
  EXPECT_EQ(c.topbit, -1);
  longnumber f(8);
  // fillbytes leaves the length uncounted, so setsize has to find it. Once counted is set,
  // setsize(false) returns 0 although used is 8; setsize(true) counts again and returns 8. The
  // return value of setsize(false) is therefore no substitute for used.
  f.fillbytes(255);
  EXPECT_EQ(f.counted, 0);
  f.setsize(false);
  EXPECT_EQ(f.used, 8u);
  EXPECT_EQ(f.topbit, 63);
  EXPECT_EQ(f.setsize(false), 0u);
  EXPECT_EQ(f.setsize(true), 8u);
  longnumber s(8);
  set_hex(s, "1234");
  // 0x1234 is 4660, and 4660 / 512 leaves 9. A negative count shifts right, a positive one left.
  s.shift_bits(-9);
  EXPECT_EQ(number_hex(s), "09");
  set_hex(s, "ff");
  s.shift_bits(12);
  EXPECT_EQ(number_hex(s), "0ff000");
  longnumber t(4);
  t.set_bytes("\x01\x02\x03\x04", 4);
  // Shifting a four-byte number down by five bytes leaves nothing, which must end as zero and not
  // read below the buffer.
  t.shift_bytes(-5);
  EXPECT_EQ(t.get_topbit(), -1);
  EXPECT_GE(t.capacity, 6u);
}

TEST(Bookkeeping, ResizeAndMessages) {
  longnumber a(8);
  // Cutting 030201 to two bytes keeps the low bytes 0201 and still returns 1; only the printed
  // warning tells of the lost byte. Length 0 is refused with 0.
  set_hex(a, "030201");
  std::string out = captured([&] { EXPECT_EQ(a.resize(2, true), 1); });
  EXPECT_EQ(out, "warning: longnum truncated");
  EXPECT_EQ(a.capacity, 2u);
  EXPECT_EQ(number_hex(a), "0201");
  out = captured([&] { EXPECT_EQ(a.resize(0, false), 0); });
  EXPECT_EQ(out, "warning: longnum of length 0 \ndoes not make sense!");
}

// Clearing bit 3 of ff leaves the top bit where it was, so the count stays valid. Clearing bit 7
// makes the recorded top stale: counted drops to 0 and get_topbit has to search again, finding 6.
TEST(Bookkeeping, SetbitKeepsCountedBelowTop) {
  longnumber a(8);
  set_hex(a, "ff");
  a.setbit(3, false);
  EXPECT_EQ(a.counted, 1);
  a.setbit(7, false);
  EXPECT_EQ(a.counted, 0);
  EXPECT_EQ(a.get_topbit(), 6);
}

// The reduction tables describe one particular value, so they must move or vanish with it. Tables
// left behind after a copy or swap would reduce by the wrong modulus.
TEST(Bookkeeping, TablesFollowCopyAndSwap) {
  longnumber m(8), n(8), plain(8);
  set_hex(m, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  ASSERT_EQ(m.prep_redtab(), 1);
  n.copy(m, true);
  EXPECT_EQ(n.has_redtab, 1);
  n.copy(plain, false);
  EXPECT_EQ(n.has_redtab, 0);
  n.copy(m, true);
  // The tables change sides with the value; check_redtab then confirms that those now in plain fit
  // the number they came with.
  n.swap_lonu(plain);
  EXPECT_EQ(n.has_redtab, 0);
  EXPECT_EQ(plain.has_redtab, 1);
  EXPECT_EQ(plain.check_redtab(), 1);
  // from_hex drops the tables
  plain.from_hex("0a");
  EXPECT_EQ(plain.has_redtab, 0);
}

TEST(Bits, QueriesAndCompare) {
  longnumber a(8), b(8);
  EXPECT_EQ(a.compare(b), 0);
  // 256 against 255 is settled by length, while 0x100 against 0x200 has equal lengths and needs
  // the bytes themselves.
  EXPECT_EQ(num(a, 256).compare(num(b, 255)), 1);
  EXPECT_EQ(num(a, 0x100).compare(num(b, 0x200)), -1);
  // top16 gives the leading 16 bits: 0x1FFFF has 17 bits and is shifted right by 1, 0x123456 has
  // 21 and is shifted by 5. A number of 16 bits or fewer comes back as it is, without being moved
  // up.
  EXPECT_EQ(num(a, 0x1FFFF).top16(), 0xFFFFu);
  EXPECT_EQ(num(a, 0x123456).top16(), 0x91A2u);
  EXPECT_EQ(num(a, 0x1234).top16(), 0x1234u);
  EXPECT_EQ(num(a, 0x100).lowbit(), 8);
  EXPECT_EQ(num(a, 0).lowbit(), -1);
  // A position far beyond the buffer reads as 0, so callers may loop past the capacity of a
  // shorter number.
  EXPECT_EQ(num(a, 5).getbit(1000), 0);
  longnumber c(8), d(8);
  c.set_int(1);
  // append_bytes places d at the capacity of c, not at its used length, so the capacity is pinned
  // at 8: the second 1 lands in byte 8, with seven zero bytes between.
  c.resize(8, false);
  d.set_int(1);
  EXPECT_EQ(c.append_bytes(d), 1);
  EXPECT_EQ(number_hex(c), "010000000000000001");
}

// naf_split writes k as plus - minus. Runs of three or more ones are replaced, 7 = 8 - 1, while 6
// and 11 stay as they are. In 0b1110111 the low run carries into the high one, giving 128 - 9 =
// 119.
TEST(Bits, NafSplit) {
  struct row { std::uint32_t k, plus, minus; };
  for (row r : {row{0b111, 0b1000, 1}, row{0b110, 0b110, 0}, row{0b1110111, 0x80, 0b1001},
                row{0b1011, 0b1011, 0}, row{0b10111, 0b11000, 1}}) {
    longnumber k(8), p(8), m(8);
    k.set_int(r.k);
    EXPECT_EQ(k.naf_split(p, m), 0);
    EXPECT_EQ(p.low_u32(), r.plus) << r.k;
    EXPECT_EQ(m.low_u32(), r.minus) << r.k;
  }
  longnumber z(8), p(8), m(8);
  // Zero has no digits to split and is told apart by -1.
  EXPECT_EQ(z.naf_split(p, m), -1);
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200; ++i) {
    longnumber k(8);
    random_number(rng, k, 70);
    k.naf_split(p, m);
    p.setsize(false);
    m.setsize(false);
    // No bit may stand in both masks, since the two would cancel and the split would hold needless
    // digits. The difference below then has to give k back.
    for (std::uint32_t j = 0; j < 8 * p.capacity; ++j) ASSERT_FALSE(p.getbit(j) && m.getbit(j));
    longnumber d(8);
    d.copy(p, false);
    d.subtrnum_q(m, 0, true);
    ASSERT_EQ(d.compare(k), 0) << i;
  }
}

TEST(Convert, HexTexts) {
  longnumber a(8);
  wxString s;
  // Hex text comes in whole bytes, so 10 is "0a" and 256 is "0100", but zero is a single "0". With
  // true the bytes come lowest first: 258 is 0x0102 and prints as "0201".
  a.set_int(10);
  a.to_hex(s, false);
  EXPECT_EQ(s, "0a");
  a.set_int(256);
  a.to_hex(s, false);
  EXPECT_EQ(s, "0100");
  a.set_int(0);
  a.to_hex(s, false);
  EXPECT_EQ(s, "0");
  a.set_int(258);
  a.to_hex(s, true);
  EXPECT_EQ(s, "0201");
  // Upper and lower case, an odd number of digits and surrounding white space are all accepted.
  for (const char* t : {"0a", "A", "a", " 0A\n"}) {
    a.from_hex(t);
    EXPECT_EQ(a.low_u32(), 10u) << t;
  }
  a.from_hex("abc");
  EXPECT_EQ(a.low_u32(), 0xabcu);
  a.from_hex("0x10");
  EXPECT_EQ(a.low_u32(), 16u);
  // A refused text leaves the old value in place, here the 16 from the line before.
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_hex("xyz"), 0); }), "no hex in string");
  EXPECT_EQ(a.low_u32(), 16u);
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_hex(""), 0); }), "empty string");
  a.from_hex("000000ff");
  EXPECT_EQ(number_hex(a), "ff");
  longnumber big(64);
  big.from_hex("0102");
  EXPECT_EQ(big.capacity, 6u);  // used + 4 (64 is more than 8 bytes above)
  longnumber near(9);
  near.from_hex("0102");
  EXPECT_EQ(near.capacity, 9u);  // within 8 bytes: kept
  // The binary text has groups of eight with a space after each one, the last included. Leading
  // zeros are dropped in the first group only.
  a.set_int(5);
  a.to_bin_string(s);
  EXPECT_EQ(s, "101 ");
  a.set_int(256);
  a.to_bin_string(s);
  EXPECT_EQ(s, "1 00000000 ");
}

TEST(Convert, HexAndDecimalLimitsAndRoundTrips) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 300; ++i) {
    longnumber x(8), y(8);
    random_number(rng, x, 512);
    wxString h, d;
    ASSERT_EQ(x.to_hex(h, false), 1);
    y.from_hex(h);
    ASSERT_EQ(y.compare(x), 0);
    // x is compared again after to_dec, which also shows that the conversion leaves the value of
    // its own number unchanged.
    ASSERT_EQ(x.to_dec(d), 1);
    y.from_dec(d);
    ASSERT_EQ(y.compare(x), 0);
    mpz_holder X(x);
    // With a null buffer GMP allocates the string itself, by default with malloc, so it has to be
    // freed here.
    char* g = mpz_get_str(nullptr, 10, X.v);
    ASSERT_EQ(std::string(d.mb_str()), std::string(g));
    free(g);
  }
  std::vector<std::uint8_t> b = random_bytes(rng, 16384);
  // These three are the top bytes of the lengths 16384, 16383 and 13606 used below. A random zero
  // there would make the number shorter and miss the limit under test.
  b.back() = 0x5a;
  b[16382] = 0x5b;
  b[13605] = 0x5c;
  longnumber x(8), y(8);
  wxString h;
  x.set_bytes(b.data(), 16383);
  ASSERT_EQ(x.to_hex(h, false), 1);
  EXPECT_EQ(x.capacity, 16383u + 4);  // four zero bytes above the value
  y.from_hex(h);
  EXPECT_EQ(y.compare(x), 0);
  // 16383 bytes make 32766 hex digits and pass; one more byte makes 32768 and is refused with a
  // message.
  x.set_bytes(b.data(), 16384);
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.to_hex(h, false), 0); }), "number too large\nfor wxString");
  // The decimal limit lies at the same text length: 13606 bytes need at most 32767 digits, 13607
  // bytes up to 32769.
  x.set_bytes(b.data(), 13606);
  wxString d;
  ASSERT_EQ(x.to_dec(d), 1);
  y.from_dec(d);
  EXPECT_EQ(y.compare(x), 0);
  x.set_bytes(b.data(), 13607);
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.to_dec(d), 0); }), "number too large\nfor wxString");
}

TEST(Convert, DecimalCases) {
  longnumber a(8);
  wxString s;
  // This is 2^64, the first value that no longer fits in one 64-bit word.
  set_hex(a, "010000000000000000");
  a.to_dec(s);
  EXPECT_EQ(s, "18446744073709551616");
  a.set_int(255);
  a.to_dec(s);
  EXPECT_EQ(s, "255");
  a.set_int(0);
  a.to_dec(s);
  EXPECT_EQ(s, "0");
  // A foreign character prints its zero-based position and drops the digits read so far, then
  // reading goes on. "12x3" therefore gives 3 and still returns 1, "-5" gives 5, and "5-" ends
  // with nothing and returns 0.
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_dec("12x3"), 1); }),
            "non_number encountered\n at position 2");
  EXPECT_EQ(a.low_u32(), 3u);
  a.from_dec("0042");
  EXPECT_EQ(a.low_u32(), 42u);
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_dec("-5"), 1); }), "non_number encountered\n at position 0");
  EXPECT_EQ(a.low_u32(), 5u);
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_dec("5-"), 0); }), "non_number encountered\n at position 1");
  EXPECT_EQ(a.get_topbit(), -1);
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.from_dec(""), 0); }), "empty string");
}

TEST(Convert, TextUtf8BytesFloat) {
  longnumber a(8);
  wxString s;
  // The first character becomes the lowest byte: 'a' is 61 and 'b' is 62, hence 0x6261.
  a.set_text("ab");
  EXPECT_EQ(a.low_u32(), 0x6261u);
  a.to_text(s, false);
  EXPECT_EQ(s, "ab");
  // U+00E9 is C3 A9 in UTF-8, stored in that order from the low byte up. The capacity is exactly
  // the two bytes, without spare room.
  a.set_utf8(wxString(wxUniChar(0xE9)));
  EXPECT_EQ(a.low_u32(), 0xA9C3u);
  EXPECT_EQ(a.capacity, 2u);
  EXPECT_EQ(a.set_utf8(""), 0);
  EXPECT_EQ(a.get_topbit(), -1);
  a.set_int(77);
  // A text without a UTF-8 form leaves zero, not the old value.
  wxString bad;
  // 0x110000 is one past the last Unicode code point, so no UTF-8 form exists for it.
  bad += wxUniChar(0x110000);
  EXPECT_EQ(a.set_utf8(bad), 0);
  EXPECT_EQ(a.get_topbit(), -1);
  // The fraction is cut off, not rounded. 65535 and 65536 lie on the two sides of the step from
  // two bytes to three. A negative value is refused with 0.
  a.set_float(65535.9L);
  EXPECT_EQ(a.low_u32(), 65535u);
  a.set_float(65536.0L);
  EXPECT_EQ(a.low_u32(), 65536u);
  EXPECT_EQ(a.used, 3u);
  EXPECT_EQ(a.set_float(-1.0L), 0);
  long double f = 0;
  set_hex(a, "0102030405060708090a");
  EXPECT_EQ(a.to_float(f), 1);
  // The quotient is compared with 1, which makes the tolerance relative; an absolute one would
  // mean little for a value near 5 * 10^21.
  EXPECT_NEAR(double(f / 4759477275222530853130.0L), 1.0, 1e-15);
}

// The close decides on a full disk: a small number fits the stream's buffer,
// so the write itself succeeds and only the close fails. That is a failed
// write, reported once, with no partial file left and nothing closed twice.
TEST(NumberFile, FailedCloseIsAFailedWrite) {
  // /dev/full is a Linux device that opens normally and reports a full disk when data reaches it.
  longnumber x(100);
  set_hex(x, "0102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.write_lonufil("/dev/full"), 0); }),
            "lonufil write error\n for: /dev/full");
  EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a device is never removed";

  testsupport::temp_folder folder;
  const std::string path = folder.path("full.lonu");
  std::vector<std::uint8_t> digits(2000, 0x5a);
  // 2000 digits and the four zero bytes after them make a file of 2004 bytes, well over the cap of
  // 1000, so this write breaks off partway.
  longnumber big(8);
  ASSERT_TRUE(big.set_bytes(digits.data(), std::int32_t(digits.size())));
  {
    // A folder on a disk with 1000 bytes left (room for the message only).
    testsupport::file_size_cap cap(1000);
    ASSERT_TRUE(cap.ok());
    EXPECT_EQ(captured([&] { EXPECT_EQ(big.write_lonufil(wxString::FromUTF8(path)), 0); }),
              "lonufil write error\n for: " + path);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "no partial number stays";
  // The cap ended with the block above, so the same number can now be written in full.
  EXPECT_EQ(big.write_lonufil(wxString::FromUTF8(path)), 1) << "the number is unchanged";
  EXPECT_EQ(std::filesystem::file_size(path), 2004u);
}

TEST(NumberFile, ImagesAndLimits) {
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/lonu_test.bin";
  // Writes v and returns the bytes of the file. The capacity is set to 100 first so that the
  // trimming to used + 4 can be seen; the file holds that trimmed buffer, low byte first.
  auto image = [&](std::uint32_t v) {
    longnumber x(100);
    x.set_int(v);
    x.resize(100, false);
    EXPECT_EQ(x.write_lonufil(wxString::FromUTF8(path.c_str())), 1);
    EXPECT_EQ(x.capacity, x.used + 4);
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return bytes;
  };
  // Zero has no used bytes, so its file is just the four spare ones.
  EXPECT_EQ(image(0), (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(image(1), (std::vector<unsigned char>{1, 0, 0, 0, 0}));
  EXPECT_EQ(image(258), (std::vector<unsigned char>{2, 1, 0, 0, 0, 0}));
  const wxString wpath = wxString::FromUTF8(path.c_str());
  // 60000 bytes is the largest file accepted. One byte more is refused, and x must keep both its 9
  // and its capacity of 8.
  for (auto [size, ok] : {std::pair<size_t, int>{60000, 1}, {60001, 0}}) {
    {
      // The block closes the stream, so the bytes are in the file before read_lonufil opens it.
      std::ofstream f(path, std::ios::binary);
      std::vector<char> bytes(size, 0x11);
      f.write(bytes.data(), std::streamsize(bytes.size()));
    }
    longnumber x(8);
    x.set_int(9);
    if (ok) {
      EXPECT_EQ(x.read_lonufil(wpath), 1);
      EXPECT_EQ(x.used, 60000u);
      EXPECT_EQ(x.capacity, 60004u);
    } else {
      EXPECT_EQ(captured([&] { EXPECT_EQ(x.read_lonufil(wpath), 0); }),
                "Error loading Longnumber from File\n number too long(>60 kbyte)!");
      EXPECT_EQ(x.low_u32(), 9u);
      EXPECT_EQ(x.capacity, 8u);
    }
  }
  {
    std::ofstream f(path, std::ios::binary);  // empty file
  }
  longnumber x(8);
  x.set_int(9);
  // The message is captured only to keep it out of the test output; what counts is that x keeps
  // its 9.
  captured([&] { EXPECT_EQ(x.read_lonufil(wpath), 0); });
  EXPECT_EQ(x.low_u32(), 9u);
  {
    // A file need not end in zero bytes: a single 05 is a full number, and reading adds the four
    // spare bytes itself.
    std::ofstream f(path, std::ios::binary);
    f.write("\x05", 1);
  }
  EXPECT_EQ(x.read_lonufil(wpath), 1);
  EXPECT_EQ(x.low_u32(), 5u);
  EXPECT_EQ(x.capacity, 5u);
  std::remove(path.c_str());
}

// After the count come pairs of byte position and digit. For 2^255 - 19 the plus table has ED at
// byte 0 and 80 at byte 1F, the minus table 01 at byte 1: 2^255 + 237 - 256. Asking for the tables
// a second time must succeed as well.
TEST(Sparse, WorkedTables) {
  struct row { const char* m; const char* plus; const char* minus; };
  for (row r : {row{"7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed", "02 00 ED 1F 80",
                    "01 01 01"},
                row{"fffffffffffffffffffffffffffffffeffffffffffffffff", "02 08 FF 18 01", "02 00 01 09 01"},
                row{"8000000000000000000000000000000000000000000000000000000000000001", "02 00 01 1F 80",
                    "00"}}) {
    longnumber m(8);
    set_hex(m, r.m);
    ASSERT_EQ(m.prep_redtab(), 1) << r.m;
    EXPECT_EQ(table_hex(m.redtab_plus), r.plus) << r.m;
    EXPECT_EQ(table_hex(m.redtab_minus), r.minus) << r.m;
    EXPECT_EQ(m.prep_redtab(), 1);
    EXPECT_EQ(m.check_redtab(), 1);
  }
  // ffffff01 is 2^32 - 2^8 + 1, and 254 bytes of ff are 2^2032 - 1. Both have few signed digits
  // and are still refused, so a sparse form alone doesn't earn tables. The last number is of
  // ordinary length but not sparse.
  longnumber four(8), big(8), rnd(8);
  set_hex(four, "ffffff01");
  EXPECT_EQ(four.prep_redtab(), 0);
  std::string h(508, 'f');
  set_hex(big, h.c_str());
  EXPECT_EQ(big.prep_redtab(), 0);
  set_hex(rnd, "A9FB57DBA1EEA9BC3E660A909D838D726E3BF623D52620282013481D1F6E5377");
  EXPECT_EQ(rnd.prep_redtab(), 0);
  // FF FF 05 becomes 06 at the third byte and 01 at the first
  longnumber m(8), P(8), N(8);
  set_hex(m, "0105ffff");
  m.split_sparse(P, N);
  EXPECT_EQ(number_hex(P), "01060000");
  EXPECT_EQ(number_hex(N), "01");
}

TEST(Arithmetic, AdditionCases) {
  longnumber x(4), b(8);
  // The bytes stand lowest first, so x is 0xffffff01. Adding 0xFF carries through all four bytes
  // and needs a fifth, which addnum has to make room for.
  x.set_bytes("\x01\xff\xff\xff", 4);
  b.set_int(0xFF);
  EXPECT_EQ(x.addnum(b, 1), 0);
  EXPECT_EQ(number_hex(x), "0100000000");
  longnumber f(4);
  // Unlike addnum, increment doesn't enlarge the buffer: a carry out of the top byte prints an
  // error, returns 0 and leaves zero.
  f.fillbytes(0xFF);
  EXPECT_EQ(captured([&] { EXPECT_EQ(f.increment(), 0); }), "increment ERROR");
  EXPECT_EQ(f.get_topbit(), -1);
  longnumber z(8);
  EXPECT_EQ(captured([&] { EXPECT_EQ(z.decrement(), 0); }), "decrementERROR");
  longnumber a(8), c(8);
  a.set_int(9);
  c.set_int(9);
  // An exact zero must come out already counted, with used 0.
  EXPECT_EQ(a.subtrnum(c, 0), 1);
  EXPECT_EQ(a.used, 0u);
  EXPECT_EQ(a.counted, 1);
  // A subtraction that would go below zero is refused, and the number keeps its value.
  a.set_int(3);
  EXPECT_EQ(captured([&] { EXPECT_EQ(a.subtrnum(c, 0), 0); }), "wrong call on subtrnum");
  EXPECT_EQ(a.low_u32(), 3u);
  // a sparse b adds as its plain copy
  longnumber m(8), mt(8), s1(8), s2(8);
  set_hex(m, "fffffffffffffffffffffffffffffffeffffffffffffffff");
  mt.copy(m, false);
  mt.prep_redtab();
  set_hex(s1, "1234567890abcdef1234567890abcdef");
  s2.copy(s1, false);
  s1.addnum(m, 1);
  s2.addnum(mt, 1);
  EXPECT_EQ(s1.compare(s2), 0);
  // subtrnum_q_b at a byte multiple equals subtrnum_q
  longnumber y1(8), y2(8), d(8);
  set_hex(y1, "ffffffffffffffffffffffffffffffffffff");
  y2.copy(y1, false);
  set_hex(d, "abcdef");
  // subtrnum_q_b takes its shift in bits and subtrnum_q in bytes, so 16 here matches 2 there.
  y1.subtrnum_q_b(d, 16, false);
  y2.subtrnum_q(d, 2, false);
  EXPECT_EQ(y1.compare(y2), 0);
}

TEST(Products, Cases) {
  longnumber x(8), b(8), m(8);
  x.set_int(7);
  b.set_int(5);
  // The return value is no plain success flag: it is 3 for the factor 5 and 0 for the factor 1,
  // which leaves x as it was.
  EXPECT_EQ(x.mult_bits(b), 3);
  EXPECT_EQ(x.low_u32(), 35u);
  b.set_int(1);
  EXPECT_EQ(x.mult_bits(b), 0);
  EXPECT_EQ(x.low_u32(), 35u);
  m.set_int(1000003);
  // 1000002 is -1 modulo 1000003, so its square is 1. multnum squares x modulo m; nullptr means
  // that no scratch is lent.
  x.set_int(1000002);
  x.multnum(m, nullptr);
  EXPECT_EQ(x.low_u32(), 1u);
  // multmod enlarges b to used + 12 and overwrites the scratch
  longnumber s(8);
  s.set_int(12345);
  x.set_int(1000);
  b.set_int(2000);
  x.multmod(b, m, &s);
  EXPECT_GE(b.capacity, b.used + 12);
  EXPECT_EQ(s.low_u32(), (1000u * 2000u) % 1000003u);
  // mulmod with reduce replaces b by b mod m; addmod likewise
  longnumber bb(8), mm(8), xx(8);
  mm.set_int(7);
  bb.set_int(20);
  xx.set_int(5);
  // 5 + 20 = 25 leaves 4 modulo 7, and b itself becomes 20 mod 7 = 6.
  xx.addmod(bb, mm, 1);
  EXPECT_EQ(xx.low_u32(), 4u);
  EXPECT_EQ(bb.low_u32(), 6u);
  xx.set_int(3);
  bb.set_int(9);
  // 3 - 9 = -6 must wrap to 1, while 100 - 1 = 99 leaves 1 without wrapping. Neither operand has
  // to be reduced beforehand.
  xx.submod(bb, mm);
  EXPECT_EQ(xx.low_u32(), 1u);
  xx.set_int(100);
  bb.set_int(1);
  xx.submod(bb, mm);
  EXPECT_EQ(xx.low_u32(), 1u);
  xx.set_int(6);
  xx.triplemod(mm);
  EXPECT_EQ(xx.low_u32(), 4u);
}

TEST(Reduction, Cases) {
  longnumber x(8), m(8), r(8);
  m.set_int(7);
  // lonumod returns 0 when x is already below m and 1 when it had to reduce. A multiple of m ends
  // as zero with used 0.
  x.set_int(5);
  EXPECT_EQ(x.lonumod(m), 0);
  x.set_int(14);
  EXPECT_EQ(x.lonumod(m), 1);
  EXPECT_EQ(x.used, 0u);
  // cheapmod takes m off only once, so 20 becomes 13 and not 6. Its result is fully reduced only
  // for inputs below 2 * m.
  x.set_int(20);
  EXPECT_EQ(x.cheapmod(m), 1);
  EXPECT_EQ(x.low_u32(), 13u);
  x.set_int(100);
  EXPECT_EQ(x.lonumodulo_q(m), 3);
  EXPECT_EQ(x.low_u32(), 2u);
  m.set_int(10);
  x.set_int(1234);
  // x receives the quotient and r the remainder: 1234 = 123 * 10 + 4. A dividend below the divisor
  // returns 0 and goes to r whole.
  x.divnum_qqq_e(m, r);
  EXPECT_EQ(x.low_u32(), 123u);
  EXPECT_EQ(r.low_u32(), 4u);
  x.set_int(9);
  EXPECT_EQ(x.divnum_qqq_e(m, r), 0);
  EXPECT_EQ(r.low_u32(), 9u);
  longnumber out(8);
  m.set_int(5);
  x.set_int(100);
  // This is no division: 100 / 5 would be 20, while the expected 12 is 100 shifted right by three
  // bits.
  EXPECT_EQ(x.overnum(m, out), 4);
  EXPECT_EQ(out.low_u32(), 12u);
  // zero moduli
  longnumber zero(8);
  x.set_int(5);
  // Both reductions answer a zero modulus with -1, but lonumodulo_q clears x while lonumod leaves
  // its 5 in place.
  captured([&] { EXPECT_EQ(x.lonumodulo_q(zero), -1); });
  EXPECT_EQ(x.get_topbit(), -1);
  x.set_int(5);
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.lonumod(zero), -1); }), "Division by 0 in lonumod");
  EXPECT_EQ(x.low_u32(), 5u);
  // (2^300 + 5) mod (2^255 - 19)
  longnumber big(8), p(8);
  // A 1 followed by 75 hex zeros is 16^75 = 2^300.
  set_hex(big, ("1" + std::string(75, '0')).c_str());
  big.increment();
  big.increment();
  big.increment();
  big.increment();
  big.increment();
  set_hex(p, "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed");
  // GMP's copy of big must be taken before lonumod, which overwrites it.
  mpz_holder B(big), P(p), R;
  mpz_mod(R.v, B.v, P.v);
  big.lonumod(p);
  EXPECT_TRUE(equals(big, R.v));
}

TEST(NumberTheory, Cases) {
  longnumber x(8), m(8), out(8);
  m.set_int(7);
  x.set_int(3);
  // 3 * 5 = 15 leaves 1 modulo 7. 10 is reduced to 3 first and has the same inverse. Without an
  // inverse the call returns 0 and out is zero.
  EXPECT_EQ(x.mod_inverse(out, m), 1);
  EXPECT_EQ(out.low_u32(), 5u);
  x.set_int(10);
  EXPECT_EQ(x.mod_inverse(out, m), 1);
  EXPECT_EQ(out.low_u32(), 5u);
  x.set_int(0);
  EXPECT_EQ(x.mod_inverse(out, m), 0);
  EXPECT_EQ(out.low_u32(), 0u);
  m.set_int(9);
  x.set_int(6);
  EXPECT_EQ(x.mod_inverse(out, m), 0);  // no inverse
  EXPECT_EQ(out.low_u32(), 0u);
  longnumber b(8), g(8), s(8), t(8);
  x.set_int(7);
  b.set_int(3);
  // Coefficients come out without a sign: 7 * 1 + 3 * (-2) = 1, and t is given as -2 + 21 = 19,
  // taken modulo 7 * 3.
  EXPECT_EQ(x.ext_gcd(b, g, s, t), 1);
  EXPECT_EQ(g.low_u32(), 1u);
  EXPECT_EQ(s.low_u32(), 1u);
  EXPECT_EQ(t.low_u32(), 19u);
  x.set_int(12);
  b.set_int(4);
  EXPECT_EQ(x.ext_gcd(b, g, s, t), 1);
  EXPECT_EQ(g.low_u32(), 4u);
  EXPECT_EQ(s.low_u32(), 0u);
  EXPECT_EQ(t.low_u32(), 1u);
  longnumber p(8), r(8);
  p.set_int(7);
  x.set_int(2);
  // The roots of 2 modulo 7 are 3 and 4; the last argument picks the low one with 1 and the high
  // one with 0. 3 is no square modulo 7.
  EXPECT_EQ(x.sqrtmod(p, r, 1), 1);
  EXPECT_EQ(r.low_u32(), 3u);
  EXPECT_EQ(x.sqrtmod(p, r, 0), 1);
  EXPECT_EQ(r.low_u32(), 4u);
  x.set_int(3);
  EXPECT_EQ(x.sqrtmod(p, r, 1), 0);
  // 13 leaves 1 modulo 4, and there sqrtmod gives up even though 2 * 2 = 4, leaving r untouched.
  p.set_int(13);
  r.set_int(99);
  x.set_int(4);
  EXPECT_EQ(x.sqrtmod(p, r, 1), 0);
  EXPECT_EQ(r.low_u32(), 99u);
  // powers
  longnumber e(8);
  m.set_int(1000003);
  x.set_int(5);
  e.set_int(0);
  EXPECT_EQ(x.powmod(e, m), 0);
  EXPECT_EQ(x.low_u32(), 1u);
  x.set_int(5);
  // 1000003 is prime, so by Fermat 5^(m - 1) is 1 and 5^m is 5 again. These exponents sit at and
  // just above m - 1.
  e.set_int(1000002);
  x.powmod(e, m);
  EXPECT_EQ(x.low_u32(), 1u);
  x.set_int(5);
  e.set_int(1000003);
  x.powmod(e, m);
  EXPECT_EQ(x.low_u32(), 5u);
  longnumber one(8);
  one.set_int(1);
  x.set_int(5);
  e.set_int(3);
  // Modulo 1 everything is zero, so x must end as zero.
  EXPECT_EQ(x.powmod(e, one), 0);
  EXPECT_EQ(x.get_topbit(), -1);
}

TEST(NumberTheory, SmallPrimeTestAgreesWithSieve) {
  std::vector<bool> composite(40000, false);
  composite[0] = composite[1] = true;
  // Stopping at 200 is enough because 200 * 200 = 40000 is the end of the table.
  for (int i = 2; i < 200; ++i)
    if (!composite[i])
      for (int j = i * i; j < 40000; j += i) composite[j] = true;
  longnumber x(8);
  for (std::uint32_t v = 0; v < 40000; ++v) {
    x.set_int(v);
    // Every composite below 40000 has a prime factor below 200, so the answer is exact here. A
    // small prime must not be rejected for dividing itself, and 0 and 1 count as not prime.
    ASSERT_EQ(x.small_prime_test(200), composite[v] ? 0 : 1) << v;
  }
  x.set_int(0x7FFFFFFF);
  EXPECT_EQ(x.small_prime_test(200), 1);
  // 47053 is composite, but both factors lie above 200: a 1 only means that no small factor was
  // found.
  x.set_int(211 * 223);
  EXPECT_EQ(x.small_prime_test(200), 1);
}

TEST(Crt, Cases) {
  longnumber x(8), e(8), p(8), q(8);
  p.set_int(61);
  q.set_int(53);
  x.set_int(65);
  e.set_int(17);
  // The modulus is 61 * 53 = 3233, and 17 and 2753 are inverse exponents, so the second call must
  // bring 65 back. It passes the primes in the other order, which must not matter.
  crt_powmod(x, e, p, q);
  EXPECT_EQ(x.low_u32(), 2790u);
  e.set_int(2753);
  crt_powmod(x, e, q, p);
  EXPECT_EQ(x.low_u32(), 65u);
  longnumber out(8), m1(8), r1(8), m2(8), r2(8), n(8);
  m1.set_int(5);
  r1.set_int(2);
  m2.set_int(7);
  r2.set_int(3);
  // 17 leaves 2 modulo 5 and 3 modulo 7, and n receives the joint modulus 35.
  EXPECT_EQ(crt_join(out, m1, r1, m2, r2, n), 1);
  EXPECT_EQ(out.low_u32(), 17u);
  EXPECT_EQ(n.low_u32(), 35u);
  m1.set_int(4);
  m2.set_int(6);
  // 4 and 6 share the factor 2. The refusal must leave all four inputs as they were.
  EXPECT_EQ(captured([&] { EXPECT_EQ(crt_join(out, m1, r1, m2, r2, n), 0); }),
            "error, submodules are not relative prime!");
  EXPECT_EQ(m1.low_u32(), 4u);
  EXPECT_EQ(r1.low_u32(), 2u);
  EXPECT_EQ(m2.low_u32(), 6u);
  EXPECT_EQ(r2.low_u32(), 3u);
  crt_ctx c;
  p.set_int(61);
  captured([&] { crt_setup(c, x, p, p); });
}

TEST(ByteDigits, Cases) {
  longnumber x(8), y(8), m(8);
  x.set_int(0xFF);
  y.set_int(0xFF);
  x.squeeze(y);
  EXPECT_EQ(x.low_u32(), 0xFE01u);
  m.set_int(7);
  x.set_int(100);
  // divnum leaves the remainder in x, unlike divnum_qqq_e, which leaves the quotient there.
  EXPECT_EQ(x.divnum(m), 1);
  EXPECT_EQ(x.low_u32(), 2u);
  x.set_int(5);
  EXPECT_EQ(x.divnum(m), 0);
  longnumber zero(8);
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.divnum(zero), -1); }), "div by 0 rejected");
  std::uint8_t buf[2] = {0xFF, 0xFF};
  EXPECT_EQ(captured([&] { EXPECT_EQ(x.sqeeze(1, buf, 0, 2), 0); }), "ERROR in sqeeze");
  // powmod_q and quadmodul agree with their word-wise twins
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20; ++i) {
    longnumber a(8), e(8), mod(8), a2(8);
    random_number(rng, a, 40);
    random_number(rng, e, 8);
    do random_number(rng, mod, 30); while (mod.bitlength() < 1);
    a2.copy(a, false);
    a.powmod_q(e, mod);
    a2.powmod(e, mod);
    ASSERT_EQ(a.compare(a2), 0) << i;
    // Both squarings start from the same reduced value, the result of the powers above.
    a.copy(a2, false);
    a.quadmodul(mod);
    a2.quadmodul_b(mod, 1);
    ASSERT_EQ(a.compare(a2), 0) << i;
  }
}

TEST(Bookkeeping, StatedSideEffectsOnCapacities) {
  // multself enlarges b to used + 4; multmod to used + 12; mulmod with reduce
  // replaces b by b mod m
  longnumber x(8), b(3), m(8), s(8);
  x.set_int(1000);
  // The value takes two bytes of a three-byte buffer, too tight for multself, which has to raise
  // it to at least 6.
  b.set_bytes("\x07\x01\x00", 3);
  x.multself(b);
  EXPECT_GE(b.capacity, b.used + 4);
  set_hex(m, "fffffffffffffffffffffffffffffffeffffffffffffffff");
  set_hex(b, "01fffffffffffffffffffffffffffffffffffffffffffffffff5");
  x.mulmod(b, m, 1);
  // mulmod has overwritten b by now, so the expected residue is worked out from a fresh copy of
  // the same digits.
  longnumber br(8);
  set_hex(br, "01fffffffffffffffffffffffffffffffffffffffffffffffff5");
  br.lonumod(m);
  EXPECT_EQ(b.compare(br), 0);
  // a squaring raises the scratch to the accumulator size and leaves the result there
  set_hex(x, "0123456789abcdef0123456789abcdef");
  x.multnum(m, &s);
  EXPECT_GE(s.capacity, 36u);  // (2 * 16 + 2) rounded down to 4, plus 4
  EXPECT_EQ(s.compare(x), 0);
  // append places the other number at this number's capacity
  longnumber a(5), o(7);
  a.set_int(1);
  a.resize(5, false);
  o.set_int(2);
  o.resize(7, false);
  // The 2 goes to byte 5, so the capacities add up, 5 + 7 = 12, and used is 5 + 1 = 6.
  a.append_bytes(o);
  EXPECT_EQ(a.capacity, 12u);
  EXPECT_EQ(a.used, 6u);
  // the signed-digit masks get one byte more than k
  longnumber k(10), p(8), n(8);
  k.set_int(0x77);
  k.resize(10, false);
  // The signed form can reach one bit above the top of k, as in 0xFF = 0x100 - 1, hence the extra
  // byte.
  k.naf_split(p, n);
  EXPECT_EQ(p.capacity, 11u);
  EXPECT_EQ(n.capacity, 11u);
  // the quotient of divnum_qqq_e lives in rest's buffer of at least used + 2
  longnumber q(8), rest(8), ten(8);
  set_hex(q, "0123456789abcdef0123");
  ten.set_int(10);
  q.divnum_qqq_e(ten, rest);
  EXPECT_GE(q.capacity, 12u);
  // The quotient comes back uncounted, so its used must not be relied on until it has been
  // counted; the remainder is counted.
  EXPECT_EQ(q.counted, 0);
  EXPECT_EQ(rest.counted, 1);
  // to_dec and to_hex leave four zero bytes above the value
  longnumber d(40);
  d.set_int(123456);
  d.resize(40, false);
  wxString t;
  d.to_dec(t);
  EXPECT_EQ(d.capacity, 7u);
  // a number file of ten zero bytes reads as zero with capacity 4
  const std::string path = testing::TempDir() + "/lonu_zero.bin";
  {
    std::ofstream f(path, std::ios::binary);
    // The length is passed on its own because a zero byte would end a C string at once.
    f.write("\0\0\0\0\0\0\0\0\0\0", 10);
  }
  longnumber z(8);
  z.set_int(5);
  EXPECT_EQ(z.read_lonufil(wxString::FromUTF8(path.c_str())), 1);
  EXPECT_EQ(z.get_topbit(), -1);
  EXPECT_EQ(z.capacity, 4u);
  std::remove(path.c_str());
  // makes a copy's stale used visible: write_lonufil writes the recorded used
  longnumber w(12);
  w.set_int(0x0102);
  // Since counted is set, 6 is taken as it stands: 6 + 4 = 10 bytes are written, where a fresh
  // count would give 2 + 4 = 6.
  w.used = 6;  // a working length left above the value, counted set
  w.counted = 1;
  const std::string wpath = testing::TempDir() + "/lonu_stale.bin";
  EXPECT_EQ(w.write_lonufil(wxString::FromUTF8(wpath.c_str())), 1);
  std::ifstream f(wpath, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 10u);
  std::remove(wpath.c_str());
}
