/*
 * Derives an AES-128 key and IV from a 64-bit seed and converts credential strings to the text
 * form seed&hex and back. encrypt draws the seed from the clock plus a random 31-bit number,
 * zero-pads the plain text to whole 16-byte blocks, encrypts them in CBC mode, and writes the seed
 * in decimal followed by upper-case hex. decrypt reads the seed back, rebuilds the same key and IV
 * through generatekey and generateiv, and decrypts; the padding stays in the result, and
 * zero_terminated strips it. config_dir names the root directory for the stores.
 */
#include "cipher.h"

#include <openssl/evp.h>
#include <sys/random.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace cipher {
namespace {

// The eight fixed seed transformations shared with the printer (see README, "Credential
// cipher"). Unsigned arithmetic, so that overflow wraps instead of being undefined.
uint64_t U(int64_t seed) { return static_cast<uint64_t>(seed); }
// Seed arithmetic goes through uint64_t so that multiplication and addition wrap; index 3, or any
// other value, takes the default case.
int64_t KeyPart(int i, int64_t seed) {
  switch (i) {
    case 0: return static_cast<int64_t>(U(seed));
    case 1: return static_cast<int64_t>(U(seed) * 31u + 7u);
    case 2: return static_cast<int64_t>(U(seed) ^ 0x5A5A5A5A5A5A5A5Aull);
    default: return static_cast<int64_t>(U(seed) + 0x1234567u);
  }
}
int64_t IvPart(int i, int64_t seed) {
  switch (i) {
    case 0: return static_cast<int64_t>(U(seed) * 17u + 3u);
    case 1: return static_cast<int64_t>(U(seed) ^ 0x0F0F0F0F0F0F0F0Full);
    case 2: return static_cast<int64_t>(U(seed) + 0xC0FFEEu);
    default: return static_cast<int64_t>(U(seed) * 131u - 1u);
  }
}

// A random number in [0, 2^31) from the system's random source.
int64_t RandomPart() {
  uint32_t value = 0;
  // If getrandom cannot supply four bytes, the current time is used instead.
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
    value = static_cast<uint32_t>(std::time(nullptr));
  // The mask keeps the result below 2^31, so the seed stays below the current time plus 2^31.
  return static_cast<int64_t>(value & 0x7FFFFFFFu);
}

// AES-128-CBC over whole 16-byte blocks without padding, in place.
bool AesCbc(bool encrypting, const uint8_t key[16], const uint8_t iv[16], uint8_t* data,
            size_t size) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx) return false;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypting ? 1 : 0) != 1)
    return false;
  // Without padding, size must be a whole number of 16-byte blocks, which callers ensure by
  // rounding up; otherwise EVP_CipherFinal_ex fails.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), data, &written, data, static_cast<int>(size)) != 1) return false;
  int tail = 0;
  return EVP_CipherFinal_ex(ctx.get(), data + written, &tail) == 1;
}

// Only upper-case digits are accepted, matching what hex2str writes; 'a' to 'f' fail.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string config_dir() {
  const char* dir = getenv("ZUBO_CONFIG_DIR");
  // An empty ZUBO_CONFIG_DIR counts as unset.
  return (dir && *dir) ? dir : "/opt/zubo/zubo-printer-q50";
}

int64_t gettime() { return static_cast<int64_t>(std::time(nullptr)); }

void GetCRC(int64_t value, uint8_t out[4]) {
  uint8_t bytes[8];
  const uint64_t v = static_cast<uint64_t>(value);
  // Bytes are taken least significant first and the CRC is written most significant first; value 0
  // gives 65 22 DF 69.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes, 8);
  out[0] = static_cast<uint8_t>(crc >> 24);
  out[1] = static_cast<uint8_t>(crc >> 16);
  out[2] = static_cast<uint8_t>(crc >> 8);
  out[3] = static_cast<uint8_t>(crc);
}

void generatekey(int64_t seed, uint8_t key[16]) {
  // Four CRCs of four bytes each fill the 16-byte key; generateiv builds the IV the same way from
  // the other four transforms.
  for (int i = 0; i < 4; ++i) GetCRC(KeyPart(i, seed), key + 4 * i);
}

void generateiv(int64_t seed, uint8_t iv[16]) {
  for (int i = 0; i < 4; ++i) GetCRC(IvPart(i, seed), iv + 4 * i);
}

void hex2str(std::string& out, const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
}

bool str2hex(const std::string& text, std::vector<uint8_t>& out, size_t& count) {
  if (text.size() % 2 != 0) return false;
  count = text.size() / 2;
  // out is zero-filled to whole 16-byte blocks while count holds the number of decoded bytes:
  // "00AB7F" gives count 3 and 16 bytes. A bad digit returns false with out already resized.
  out.assign((count + 15) / 16 * 16, 0);
  for (size_t i = 0; i < count; ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

bool encrypt(const std::string& plain, std::string& out) {
  if (plain.empty()) return false;
  const int64_t seed = RandomPart() + gettime();
  uint8_t key[16], iv[16];
  generatekey(seed, key);
  generateiv(seed, iv);
  // 17 bytes of plain text become 32 bytes, so 64 hex digits follow the '&'.
  std::vector<uint8_t> data((plain.size() + 15) / 16 * 16, 0);
  std::memcpy(data.data(), plain.data(), plain.size());
  if (!AesCbc(true, key, iv, data.data(), data.size())) return false;
  std::string text = std::to_string(seed) + "&";
  hex2str(text, data.data(), data.size());
  out = std::move(text);
  return true;
}

bool decrypt(const std::string& text, std::string& out) {
  const size_t amp = text.find('&');
  if (text.empty() || amp == std::string::npos) return false;
  const std::string seedText = text.substr(0, amp), dataText = text.substr(amp + 1);
  if (seedText.empty() || dataText.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long seed = std::strtoll(seedText.c_str(), &end, 10);
  // Fails when there are no digits or on overflow, so "abc" and a 20-digit seed are both rejected.
  if (end == seedText.c_str() || errno == ERANGE) return false;
  std::vector<uint8_t> data;
  size_t count = 0;
  if (!str2hex(dataText, data, count)) return false;
  uint8_t key[16], iv[16];
  generatekey(seed, key);
  generateiv(seed, iv);
  if (!data.empty() && !AesCbc(false, key, iv, data.data(), data.size())) return false;
  // count is the number of hex pairs, so the result keeps any zero padding that was encrypted; out
  // is written only here, after every check has passed.
  out.append(reinterpret_cast<const char*>(data.data()), count);
  return true;
}

// Constructing from c_str() stops at the first zero byte, which drops that padding.
std::string zero_terminated(const std::string& text) { return std::string(text.c_str()); }

}  // namespace cipher
