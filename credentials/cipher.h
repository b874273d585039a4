// The credential cipher text: decimal seed, "&", upper-case hex of AES-128-CBC data whose key
// and IV are derived from the seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cipher {

// Default directory of the credential and watermark stores; ZUBO_CONFIG_DIR overrides it (tests).
std::string config_dir();

int64_t gettime();
// CRC-32 of the 8 little-endian bytes of value, written most significant byte first.
void GetCRC(int64_t value, uint8_t out[4]);
void generatekey(int64_t seed, uint8_t key[16]);
void generateiv(int64_t seed, uint8_t iv[16]);
void hex2str(std::string& out, const uint8_t* bytes, size_t count);
// Decodes pairs of hex digits; false for an odd length or a character that is no digit.
bool str2hex(const std::string& text, std::vector<uint8_t>& out, size_t& count);

// False for an empty plain text; otherwise a fresh cipher text.
bool encrypt(const std::string& plain, std::string& out);
// Appends the decrypted bytes (zero padding included); false, untouched, for malformed input.
bool decrypt(const std::string& text, std::string& out);
// Reads the text up to its first zero byte.
std::string zero_terminated(const std::string& text);

}  // namespace cipher
