/*
 * Checks the cipher text format, round trips with their zero padding, the seed's range, rejection
 * of malformed input, and the CRC and hex helpers.
 */
#include "cipher.h"

#include <cstring>
#include <regex>

#include <gtest/gtest.h>

TEST(Cipher, RoundTripsAndPadsWithZeros) {
  // Lengths around the 16-byte block size: 17 bytes take two blocks, or 64 hex digits, and decrypt
  // to 32 bytes whose last 15 are zero.
  for (size_t n : {1u, 15u, 16u, 17u, 100u}) {
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain += static_cast<char>('a' + i % 26);
    std::string text;
    ASSERT_TRUE(cipher::encrypt(plain, text));
    const size_t blocks = (n + 15) / 16;
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9]+&[0-9A-F]+"))) << text;
    EXPECT_EQ(text.size() - text.find('&') - 1, blocks * 32) << n;
    std::string out;
    ASSERT_TRUE(cipher::decrypt(text, out));
    EXPECT_EQ(out.size(), blocks * 16);
    EXPECT_EQ(out.substr(0, n), plain);
    EXPECT_EQ(out.substr(n), std::string(blocks * 16 - n, '\0'));
  }
}

TEST(Cipher, SeedIsTimePlusRandomAndTextsDiffer) {
  std::string a, b;
  const int64_t before = cipher::gettime();
  ASSERT_TRUE(cipher::encrypt("ON", a));
  ASSERT_TRUE(cipher::encrypt("ON", b));
  // Two encryptions of the same text differ because each one draws a new seed.
  EXPECT_NE(a, b);
  const int64_t seed = std::stoll(a.substr(0, a.find('&')));
  EXPECT_GE(seed, before);
  // The random part is below 2^31, which bounds the seed from above by the time plus 2^31.
  EXPECT_LT(seed, cipher::gettime() + 2147483648LL);
}

TEST(Cipher, MalformedInputFailsWithoutTouchingTheOutput) {
  std::string good;
  ASSERT_TRUE(cipher::encrypt("secret", good));
  const std::string data = good.substr(good.find('&') + 1);
  // In order: empty, no '&', no seed, no data, a seed without digits, an odd number of hex digits,
  // a seed that overflows long long, and characters that are not hex digits.
  const std::string bad[] = {"", "12345", "&" + data, "123&", "abc&" + data,
                             "123&" + data.substr(1), "99999999999999999999&" + data,
                             "123&" + std::string(32, 'g')};
  for (const std::string& text : bad) {
    std::string out = "keep";
    EXPECT_FALSE(cipher::decrypt(text, out)) << text;
    EXPECT_EQ(out, "keep");
  }
  std::string out = "keep";
  EXPECT_FALSE(cipher::encrypt("", out));
  EXPECT_EQ(out, "keep");
}

TEST(Cipher, CrcAndHexCodecs) {
  uint8_t crc[4];
  cipher::GetCRC(0, crc);  // CRC-32 of eight zero bytes is 0x6522DF69
  EXPECT_EQ(crc[0], 0x65);
  EXPECT_EQ(crc[1], 0x22);
  EXPECT_EQ(crc[2], 0xDF);
  EXPECT_EQ(crc[3], 0x69);
  std::string hex;
  const uint8_t bytes[] = {0x00, 0xAB, 0x7F};
  cipher::hex2str(hex, bytes, 3);
  EXPECT_EQ(hex, "00AB7F");
  std::vector<uint8_t> back;
  size_t count = 0;
  ASSERT_TRUE(cipher::str2hex(hex, back, count));
  EXPECT_EQ(count, 3u);
  // Three decoded bytes are padded to one 16-byte block.
  EXPECT_EQ(back.size(), 16u);
  EXPECT_EQ(back[1], 0xAB);
  EXPECT_FALSE(cipher::str2hex("abc", back, count));
}

TEST(Cipher, KeyAndIvDependOnTheSeed) {
  uint8_t k1[16], k2[16], iv[16];
  cipher::generatekey(1700000000, k1);
  cipher::generatekey(1700000001, k2);
  cipher::generateiv(1700000000, iv);
  // Adjacent seeds give different keys, and the key for a seed differs from its IV.
  EXPECT_NE(std::memcmp(k1, k2, 16), 0);
  EXPECT_NE(std::memcmp(k1, iv, 16), 0);
}
