#include <gtest/gtest.h>

#include "bignum/longnumber.h"

TEST(Record, ConstructedZero) {
  longnumber a(8);
  EXPECT_EQ(a.capacity, 8u);
  EXPECT_EQ(a.used, 0u);
  EXPECT_EQ(a.topbit, -1);
  EXPECT_EQ(a.counted, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(a.buf[i], 0);
  longnumber z(0);
  EXPECT_EQ(z.capacity, 0u);
  EXPECT_EQ(z.used, 0u);
  EXPECT_EQ(z.grow(4), 1);
  EXPECT_EQ(z.capacity, 4u);
}

TEST(Record, SecureBufferKeepsValueAndStaysSecure) {
  longnumber a(8);
  a.set_int(0x12345678);
  EXPECT_EQ(a.set_secure(true), 1);
  EXPECT_TRUE(a.is_secure());
  EXPECT_EQ(a.low_u32(), 0x12345678u);
  a.resize(5000, false);  // moves the buffer: the new one is locked too
  EXPECT_TRUE(a.is_secure());
  EXPECT_EQ(a.low_u32(), 0x12345678u);
  longnumber s(8, true), plain(8);
  s.set_int(7);
  plain.set_int(9);
  s.swap_lonu(plain);  // the secret number keeps locked memory whatever buffer it got
  EXPECT_EQ(s.low_u32(), 9u);
  EXPECT_EQ(plain.low_u32(), 7u);
  EXPECT_TRUE(s.is_secure());
}

TEST(Record, SlackAboveCapacityStaysZero) {
  // 64-bit loads may read up to 8 bytes past the capacity: those bytes exist
  // and are zero after every shrink.
  longnumber a(8);
  a.fillbytes(0xFF);
  a.resize(3, false);
  EXPECT_GE(a.allocated(), a.capacity + 8);
  for (std::uint32_t i = a.capacity; i < a.allocated(); ++i) ASSERT_EQ(a.buf[i], 0) << i;
  EXPECT_EQ(a.used, 3u);
}
