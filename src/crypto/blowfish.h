#pragma once
// Blowfish for encrypted header blocks. Stored blocks keep each 32-bit half
// little-endian, unlike the usual big-endian convention.
#include <cstdint>

namespace vzn {

struct BlowfishContext {
  uint32_t p[18];
  uint32_t s[4][256];
};
static_assert(sizeof(BlowfishContext) == 1042 * 4, "subkeys and S-boxes");

void BlowfishEncryptBlock(uint32_t& left, uint32_t& right, const BlowfishContext& context);
void BlowfishDecryptBlock(uint32_t& left, uint32_t& right, const BlowfishContext& context);

// ceil(count / 8) blocks in place, each on its own (ECB); the caller
// guarantees room for count rounded up to a multiple of 8.
void BlowfishDecryptRun(uint8_t* bytes, uint32_t count, const BlowfishContext& context);
void BlowfishEncryptRun(uint8_t* bytes, uint32_t count, const BlowfishContext& context);

// The standard schedule; key bytes are used cyclically (only the first 72
// matter). Returns 0 and leaves the context alone for an empty key.
int BlowfishKeySchedule(const uint8_t* key, uint32_t keyLength, BlowfishContext& context);

// The directory key: the schedule of MD5 of the password (length bytes, no
// terminator; bytes past 272 are ignored).
void DeriveDirectoryKey(const char* password, uint32_t length, BlowfishContext& context);

}  // namespace vzn
