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
