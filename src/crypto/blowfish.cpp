/*
 * Turns a key into subkeys and S-boxes, then encrypts or decrypts 8-byte blocks in place with
 * them. The schedule has to fill a context before the runs can use it; they only read it, so one
 * context serves many runs. Both runs share one block loop and differ in the cipher function they
 * pass. The schedule itself relies on block encryption, and the directory key is that schedule
 * applied to an MD5 digest.
 */
#include "crypto/blowfish.h"

#include <cstddef>
#include <cstring>

#include "crypto/block_count.h"
#include "crypto/blowfish_tables.h"
#include "crypto/byte_order.h"
#include "crypto/md5.h"
#include "crypto/wipe.h"
#include "fs/file.h"

namespace vzn {
namespace {

// The schedule copies sizeof the context arrays, so a smaller table here would be read past its
// end.
static_assert(sizeof(BLOWFISH_INITIAL_P) == sizeof(BlowfishContext::p), "initial subkeys");
static_assert(sizeof(BLOWFISH_INITIAL_S) == sizeof(BlowfishContext::s), "initial S-boxes");

inline uint32_t Feistel(uint32_t x, const BlowfishContext& context) {
  return ((context.s[0][x >> 24] + context.s[1][x >> 16 & 0xFF]) ^ context.s[2][x >> 8 & 0xFF]) +
         context.s[3][x & 0xFF];
}

using BlockCipher = void (*)(uint32_t&, uint32_t&, const BlowfishContext&);

// Stored blocks hold each half little-endian.
inline void ApplyToBlocks(uint8_t* bytes, uint32_t count, const BlowfishContext& context,
                          BlockCipher cipher) {
  // Widened before multiplying: a count of 0xFFFFFFFF covers 0x20000000 blocks, whose byte size of
  // 2^32 would wrap to 0 in 32 bits. A count of 9 processes 16 bytes.
  const uint8_t* end = bytes + size_t(BlocksCovering(count, 8)) * 8;
  for (uint8_t* block = bytes; block != end; block += 8) {
    uint32_t left = LoadLe32(block);
    uint32_t right = LoadLe32(block + 4);
    cipher(left, right, context);
    StoreLe32(block, left);
    StoreLe32(block + 4, right);
  }
}

// Subkeys absorb the key as big-endian words, its bytes taken cyclically.
void MixKeyIntoSubkeys(const uint8_t* key, uint32_t keyLength, BlowfishContext& context) {
  // The position carries over between subkeys: with a 16-byte key, subkeys 0 to 3 use it up and
  // subkey 4 starts again at byte 0.
  uint32_t position = 0;
  for (uint32_t& subkey : context.p) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      word = word << 8 | key[position];
      position = position + 1 == keyLength ? 0 : position + 1;
    }
    subkey ^= word;
  }
}

// Each encryption of the running pair replaces the next two table words:
// the subkeys first, then the S-boxes in order (521 encryptions).
void EncryptIntoPairs(uint32_t* words, size_t count, uint32_t& left, uint32_t& right,
                      const BlowfishContext& context) {
  // The words lie inside the context being read, so each encryption already uses the pairs
  // replaced before it; buffering the writes would change the schedule.
  for (size_t i = 0; i < count; i += 2) {
    BlowfishEncryptBlock(left, right, context);
    words[i] = left;
    words[i + 1] = right;
  }
}

void ReplaceTablesByEncryption(BlowfishContext& context) {
  uint32_t left = 0;
  uint32_t right = 0;
  EncryptIntoPairs(context.p, 18, left, right, context);
  for (uint32_t* box : context.s) EncryptIntoPairs(box, 256, left, right, context);
}

}  // namespace

void BlowfishEncryptBlock(uint32_t& left, uint32_t& right, const BlowfishContext& context) {
  uint32_t l = left;
  uint32_t r = right;
  // Two rounds per step, so the halves trade places without a swap.
  for (int i = 0; i < 16; i += 2) {
    l ^= context.p[i];
    r ^= Feistel(l, context);
    r ^= context.p[i + 1];
    l ^= Feistel(r, context);
  }
  // The halves cross here, which lets decryption run the same rounds with the subkeys in reverse
  // order, 17 down to 0.
  left = r ^ context.p[17];
  right = l ^ context.p[16];
}

void BlowfishDecryptBlock(uint32_t& left, uint32_t& right, const BlowfishContext& context) {
  uint32_t l = left;
  uint32_t r = right;
  for (int i = 17; i > 1; i -= 2) {
    l ^= context.p[i];
    r ^= Feistel(l, context);
    r ^= context.p[i - 1];
    l ^= Feistel(r, context);
  }
  left = r ^ context.p[0];
  right = l ^ context.p[1];
}

void BlowfishDecryptRun(uint8_t* bytes, uint32_t count, const BlowfishContext& context) {
  ApplyToBlocks(bytes, count, context, BlowfishDecryptBlock);
}

void BlowfishEncryptRun(uint8_t* bytes, uint32_t count, const BlowfishContext& context) {
  ApplyToBlocks(bytes, count, context, BlowfishEncryptBlock);
}

int BlowfishKeySchedule(const uint8_t* key, uint32_t keyLength, BlowfishContext& context) {
  // The key mixing reads key[0] before it checks the length, so an empty key must stop here.
  if (keyLength == 0) return 0;
  std::memcpy(context.p, BLOWFISH_INITIAL_P, sizeof context.p);
  std::memcpy(context.s, BLOWFISH_INITIAL_S, sizeof context.s);
  MixKeyIntoSubkeys(key, keyLength, context);
  ReplaceTablesByEncryption(context);
  return 1;
}

void DeriveDirectoryKey(const char* password, uint32_t length, BlowfishContext& context) {
  // Hashing only what the work buffer holds: a longer length would make the
  // digest read past it.
  char work[PATH_BUFFER_SIZE] = {};
  const uint32_t kept = length < sizeof work ? length : uint32_t(sizeof work);
  std::memcpy(work, password, kept);
  uint8_t key[16];
  Md5Digest(work, static_cast<int32_t>(kept), key);
  WipeBytes(work, sizeof work);
  BlowfishKeySchedule(key, sizeof key, context);
  WipeBytes(key, sizeof key);
}

}  // namespace vzn
