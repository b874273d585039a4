/*
 * Checks the byte layout of CPcl's writers and the effect of ResetCmd. It also covers the 255-byte
 * cap on string parameters and growth beyond the initial buffer.
 */
#include "cpcl.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
std::vector<uint8_t> Bytes(const CPcl& pcl) {
  return {pcl.GetCmdBuff(), pcl.GetCmdBuff() + pcl.GetCmdSize()};
}
}  // namespace

TEST(CPcl, PrimitivesWriteLowByteFirst) {
  CPcl pcl;
  ASSERT_TRUE(pcl.Init(4096));
  using V = std::vector<uint8_t>;
  pcl.SetUint16ToBuf(600);
  EXPECT_EQ(Bytes(pcl), (V{0xC1, 0x58, 0x02}));
  pcl.ResetCmd();
  EXPECT_EQ(pcl.GetCmdSize(), 0u);
  pcl.SetUint16xyToBuf(1200, 600);
  // 100000 = 0x000186A0 is written A0 86 01 00, and -1 in the signed pair becomes FF FF.
  pcl.SetUnit32ToBuf(100000);
  pcl.SetSint16xyToBuf(-1, 96);
  pcl.SetUByteToBuf(7);
  EXPECT_EQ(Bytes(pcl), (V{0xD1, 0xB0, 0x04, 0x58, 0x02, 0xC2, 0xA0, 0x86, 0x01, 0x00, 0xD3, 0xFF,
                           0xFF, 0x60, 0x00, 0xC0, 0x07}));
  pcl.ResetCmd();
  pcl.SetParamStrToBuf("A4");
  pcl.SetParamStrToBuf("");
  // An empty C string and a zero length append nothing. The explicit length 2 writes both bytes,
  // zero included.
  pcl.SetCmdStrToBuf("");
  pcl.SetCmdStrToBuf("x", 0);
  pcl.SetCmdStrToBuf("\0\1", 2);
  EXPECT_EQ(Bytes(pcl), (V{0xC8, 0xC0, 0x02, 0x41, 0x34, 0xC8, 0xC0, 0x00, 0x00, 0x01}));
  pcl.ResetCmd();
  const std::string long300(300, 'z');
  pcl.SetParamStrToBuf(long300.c_str());
  ASSERT_EQ(pcl.GetCmdSize(), 258u);
  EXPECT_EQ(Bytes(pcl)[2], 0xFF);
}

TEST(CPcl, SequenceLongerThanTheBufferGrowsIt) {
  CPcl pcl;
  // The buffer holds only 16 bytes at first. The 10001-byte sequence must grow it while keeping
  // its first byte.
  ASSERT_TRUE(pcl.Init(16));
  const std::string text(10000, 'q');
  pcl.SetCmdStrToBuf("@");
  pcl.SetCmdStrToBuf(text.c_str());
  ASSERT_EQ(pcl.GetCmdSize(), 10001u);
  EXPECT_EQ(pcl.GetCmdBuff()[0], '@');
  EXPECT_EQ(pcl.GetCmdBuff()[10000], 'q');
}
