/*
 * Checks that secure_bytes keeps, clears and hands over its content as its callers rely on, and
 * that the byte-order helpers agree with each other on one buffer.
 */
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/secure_mem.h"

TEST(SecureBytes, ResizeKeepsLeadingBytesAndZeroesNewOnes) {
  secure_bytes b(4);
  // Nonzero values, so that kept bytes differ from the zeroed ones after growing.
  for (int i = 0; i < 4; ++i) b[i] = std::uint8_t(0xA0 + i);
  ASSERT_TRUE(b.resize(8));
  EXPECT_EQ(b.size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i], 0xA0 + i);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(b[i], 0);
  ASSERT_TRUE(b.resize(2));
  EXPECT_EQ(b[1], 0xA1);
}

TEST(SecureBytes, MoveLeavesSourceEmpty) {
  secure_bytes a(16);
  a[0] = 7;
  secure_bytes b(std::move(a));
  // Reading a moved-from object is intended here: size 0 and a null pointer are its promised
  // state.
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(b[0], 7);
}

TEST(SecureBytes, WipeZeroes) {
  secure_bytes a(32);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = 0xFF;
  a.wipe();
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], 0);
}

TEST(ByteIo, EndianHelpersAgree) {
  std::uint8_t b[8];
  store_le64(b, 0x0807060504030201ull);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], i + 1);
  EXPECT_EQ(load_le64(b), 0x0807060504030201ull);
  // The first four bytes are 1, 2, 3, 4: the little-endian load puts the 4 on top, the big-endian
  // one the 1.
  EXPECT_EQ(load_le32(b), 0x04030201u);
  EXPECT_EQ(load_be32(b), 0x01020304u);
  store_be64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[7], 8);
  EXPECT_EQ(load_be64(b), 0x0102030405060708ull);
}
