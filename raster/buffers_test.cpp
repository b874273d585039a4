/*
 * Fixes the sizing rules of the three raster buffers: when CBuff allocates or keeps its block,
 * CImage's 256-byte stride and its reuse of storage, and how CJbigBuf grows without losing
 * appended bytes.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "cbuff.h"
#include "cimage.h"
#include "cjbigbuf.h"

TEST(CBuff, SizingRules) {
  CBuff b;
  // An empty buffer asked for 0 bytes still holds no storage, so the result is false.
  EXPECT_FALSE(b.SetSize(0));  // nothing held, nothing asked
  ASSERT_TRUE(b.SetSize(100));
  uint8_t* first = b.GetBuff();
  first[0] = 7;
  EXPECT_TRUE(b.SetSize(0));  // changes nothing
  EXPECT_TRUE(b.SetSize(100));
  EXPECT_EQ(b.GetBuff(), first);
  EXPECT_EQ(b.GetBuff()[0], 7);
  b.Release();
  EXPECT_FALSE(b.IsVaild());
  EXPECT_EQ(b.GetSize(), 0u);
  EXPECT_TRUE(b.SetSize(100));
}

TEST(CImage, StrideAndReuse) {
  for (auto [w, s] : {std::pair<uint64_t, uint64_t>{1, 256}, {256, 256}, {257, 512}, {4768, 4864}})
    EXPECT_EQ(CImage::StrideFor(w), s) << w;
  CImage img;
  ASSERT_TRUE(img.Set(4768, 6824));
  EXPECT_EQ(img.GetStride(), 4864u);
  uint8_t* storage = img.GetBuff();
  storage[12345] = 42;
  EXPECT_TRUE(img.Set(4768, 6824));
  EXPECT_EQ(img.GetBuff()[12345], 42);
  // Same stride and height: the storage and its bytes stay, the width is the new one.
  EXPECT_TRUE(img.Set(4800, 6824));
  EXPECT_EQ(img.GetWidth(), 4800u);
  EXPECT_EQ(img.GetBuff(), storage);
  EXPECT_EQ(img.GetBuff()[12345], 42);
}

TEST(CJbigBuf, ResetKeepsStorageAndGrowsWhenNeeded) {
  CJbigBuf j;
  EXPECT_EQ(j.GetJbgSize(), 0u);
  EXPECT_EQ(j.GetSize(), 0u);
  ASSERT_TRUE(j.SetBuff(8));
  const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_TRUE(j.Append(data, 5));
  // The capacity of 8 doubles once to 16, enough for the 12 bytes.
  ASSERT_TRUE(j.Append(data + 5, 7));  // past the capacity: grows, keeps what it had
  EXPECT_EQ(j.GetJbgSize(), 12u);
  EXPECT_GE(j.GetSize(), 12u);
  EXPECT_EQ(std::memcmp(j.GetBuff(), data, 12), 0);
  const uint64_t capacity = j.GetSize();
  // The same capacity keeps the block but counts no bytes as written.
  EXPECT_TRUE(j.SetBuff(capacity));
  EXPECT_EQ(j.GetJbgSize(), 0u);
}
