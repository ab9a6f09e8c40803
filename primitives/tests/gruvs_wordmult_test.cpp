// The word product mixer wordmult_x: its refusals, the round, factor and
// buffer-size rules, and the vectors that fix its bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "primitives/gruvs_mixers.h"
#include "testsupport/bytes.h"

namespace {

using testsupport::bytes;

// The first n of the ASCII letters a to j.
bytes letters(std::size_t n = 10) {
  bytes b;
  for (std::size_t i = 0; i < n; ++i) b.push_back(std::uint8_t(0x61 + i));
  return b;
}

// Byte i is i * mul + add modulo 256: pattern(16, 3, 1) runs 1, 4, 7 up to 46.
bytes pattern(std::size_t n, unsigned mul, unsigned add) {
  bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i * mul + add);
  return b;
}

// Mixes into a separate target of the input's length. A refused call is reported but does not stop
// the test; the 0xee fill then comes back unless the call wrote over it.
bytes mixed(const bytes& in, int rounds, std::uint32_t parameter, int buffer_size,
            double factor) {
  bytes out(in.size(), 0xee);
  EXPECT_EQ(wordmult_x(int(in.size()), in.data(), out.data(), rounds, parameter, buffer_size,
                       factor),
            1);
  return out;
}

bytes hex(const std::string& h) {
  bytes b;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    b.push_back(std::uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
  return b;
}

// The first two vectors differ only in the buffer size and the first and third only in the rounds,
// so each rule has bytes of its own. Lengths 10 and 7 end in a partial word.
TEST(WordMult, Vectors) {
  struct vec {
    bytes in;
    int rounds;
    std::uint32_t parameter;
    int buffer_size;
    double factor;
    const char* out;
  };
  const vec vectors[] = {
      {letters(), 1, 5, 12, 1.5, "d80635eb9a96b5a604a4"},
      {letters(), 1, 5, 16, 1.5, "195f6261363ca5a1dbdf"},
      {letters(), 2, 5, 12, 1.5, "bdb5ba6fcc935409c841"},
      {letters(7), 1, 5, 8, 1.5, "748f777d838b36"},
      {pattern(64, 7, 3), 3, 0x9e3779b9u, 64, 2.5,
       "fae254081c46adef117b0eb4750d33da21b5fc8d46ea60754ca7327614fe12a6"
       "c39dfc0b7bb0bbed4ee93be0faeee830648dfa2e9f478007b29fb9aef5b5649f"},
  };
  for (const vec& v : vectors) {
    SCOPED_TRACE(v.out);
    EXPECT_EQ(mixed(v.in, v.rounds, v.parameter, v.buffer_size, v.factor), hex(v.out));
  }
}

TEST(WordMult, RefusedCallsLeaveTheTargetAlone) {
  // A size counts by its whole 4-byte words: 11 bytes hold two words, 8 bytes, too few for a
  // length of 9, while 12 hold three and are accepted below.
  struct refused {
    int len;
    int buffer_size;
  };
  // Below 5 bytes, or a buffer that cannot hold the length in whole words.
  for (const refused& r : {refused{0, 64}, refused{1, 64}, refused{4, 64}, refused{-3, 64},
                           refused{5, 7}, refused{8, 7}, refused{9, 11}, refused{10, -1}}) {
    SCOPED_TRACE(r.len);
    SCOPED_TRACE(r.buffer_size);
    const bytes in = pattern(16, 3, 1);
    bytes out(16, 0x5a);
    EXPECT_EQ(wordmult_x(r.len, in.data(), out.data(), 1, 5, r.buffer_size, 1.5), 0);
    // Both arrays are longer than the largest length tried, so this covers the requested bytes and
    // those behind them.
    EXPECT_EQ(out, bytes(16, 0x5a));
  }
  const bytes in = pattern(9, 3, 1);
  bytes out(9);
  EXPECT_EQ(wordmult_x(9, in.data(), out.data(), 1, 5, 12, 1.5), 1) << "9 bytes in 12";
}

TEST(WordMult, NoRoundsCopies) {
  // At 13 bytes the last byte lies outside the whole words and must be copied too. The target
  // starts as 0xee, a value the pattern lacks, so equality proves a real copy.
  const bytes in = pattern(13, 5, 9);
  for (int rounds : {0, -2}) EXPECT_EQ(mixed(in, rounds, 5, 16, 1.5), in);
}

TEST(WordMult, InPlaceGivesTheBytesOfSeparateBuffers) {
  for (std::size_t n : {5u, 6u, 7u, 8u, 63u, 64u, 100u}) {
    SCOPED_TRACE(n);
    const bytes in = pattern(n, 11, 2);
    // Rounds up to whole words, the smallest size accepted: 5 gives 8, 8 stays 8 and 63 gives 64.
    const int size = int((n + 3) / 4 * 4);
    bytes same = in;
    ASSERT_EQ(wordmult_x(int(n), same.data(), same.data(), 2, 77, size, 1.5), 1);
    EXPECT_EQ(same, mixed(in, 2, 77, size, 1.5));
    // Without this a mixer that only copied would pass, since both forms would agree.
    EXPECT_NE(same, in);
  }
}

TEST(WordMult, WritesOnlyTheLengthsBytes) {
  const bytes in = pattern(10, 13, 4);
  bytes out(16, 0x33);
  ASSERT_EQ(wordmult_x(10, in.data(), out.data(), 1, 5, 16, 1.5), 1);
  EXPECT_EQ(bytes(out.begin() + 10, out.end()), bytes(6, 0x33));
}

TEST(WordMult, FactorRules) {
  const bytes in = pattern(40, 9, 1);
  // Factors 12.0 and -1.0 must act as 3.0 does. The 1.5 case shows that the factor matters at all.
  const bytes three = mixed(in, 1, 8, 40, 3.0);
  EXPECT_EQ(mixed(in, 1, 8, 40, 12.0), three);
  EXPECT_EQ(mixed(in, 1, 8, 40, -1.0), three);
  EXPECT_NE(mixed(in, 1, 8, 40, 1.5), three);
  // trunc(40 * 0.04) = 1: neither walk has a step, as with factor 0.
  EXPECT_EQ(mixed(in, 1, 8, 40, 0.04), mixed(in, 1, 8, 40, 0.0));
}

TEST(WordMult, TheBufferSizeTakesPartInWholeWords) {
  const bytes in = letters();
  const bytes twelve = mixed(in, 1, 5, 12, 1.5);
  // 13, 14 and 15 bytes still make three words, as 12 do. Ten letters fit in those, yet a fourth
  // or fifth word must change the result.
  for (int size : {13, 14, 15}) EXPECT_EQ(mixed(in, 1, 5, size, 1.5), twelve) << size;
  EXPECT_NE(mixed(in, 1, 5, 16, 1.5), twelve);
  EXPECT_NE(mixed(in, 1, 5, 20, 1.5), mixed(in, 1, 5, 16, 1.5));
}

}  // namespace
