/*
 * Encrypts AES blocks with a schedule that AesExpandEncryptKey must prepare first. AesEncryptBlock
 * handles one block and EncryptPacked a buffer in place; both check the context, then run the same
 * portable cipher with the shared S-box. Each block is encrypted independently, so equal plaintext
 * blocks under one key give equal output.
 */
#include "crypto/aes_encrypt.h"

#include <cstddef>

#include "crypto/aes_key_schedule.h"
#include "crypto/aes_tables.h"
#include "crypto/aes_words.h"
#include "crypto/block_count.h"
#include "crypto/byte_order.h"

namespace vzn {
namespace {

// The direction marker keeps a decryption schedule from being used here, although both contexts
// have the same layout.
bool HoldsEncryptionKey(const AesEncryptContext& context) {
  return context.direction == AES_ENCRYPTION && AesRoundsValid(context.rounds);
}

// ShiftRows and SubBytes for one output column: row r comes from the column
// r places to the right.
uint32_t SubShiftColumn(const uint32_t state[4], int column, const uint8_t* sbox) {
  return uint32_t(sbox[state[column] & 0xFF]) |
         uint32_t(sbox[state[(column + 1) & 3] >> 8 & 0xFF]) << 8 |
         uint32_t(sbox[state[(column + 2) & 3] >> 16 & 0xFF]) << 16 |
         uint32_t(sbox[state[(column + 3) & 3] >> 24]) << 24;
}

void EncryptBlockWith(const uint8_t* in, uint8_t* out, const AesEncryptContext& context,
                      const uint8_t* sbox) {
  const uint32_t* roundKeys = context.roundKeys;
  uint32_t state[4];
  for (int column = 0; column < 4; ++column) {
    // Key 0 is added before the first round, so the loop below starts at key 1; with 10 rounds it
    // ends on words 40 to 43.
    state[column] = LoadLe32(in + 4 * column) ^ roundKeys[column];
  }
  for (uint32_t round = 1; round <= context.rounds; ++round) {
    uint32_t next[4];
    for (int column = 0; column < 4; ++column) {
      const uint32_t substituted = SubShiftColumn(state, column, sbox);
      // The last round has no MixColumns.
      next[column] = (round < context.rounds ? MixColumnWord(substituted) : substituted) ^
                     roundKeys[4 * round + column];
    }
    // Copied only now because SubShiftColumn reads all four old columns for each new one.
    for (int column = 0; column < 4; ++column) state[column] = next[column];
  }
  for (int column = 0; column < 4; ++column) StoreLe32(out + 4 * column, state[column]);
}

}  // namespace

int AesExpandEncryptKey(const uint8_t* key, uint32_t keyLength, AesEncryptContext& context) {
  context.rounds = ExpandAesSchedule(key, keyLength, context.roundKeys);
  // The zero round count already blocks later use, so direction is left alone.
  if (context.rounds == 0) return 0;
  context.direction = AES_ENCRYPTION;
  return 1;
}

int AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const AesEncryptContext& context) {
  if (!HoldsEncryptionKey(context)) return 0;
  EncryptBlockWith(in, out, context, GetAesTables().sbox);
  return 1;
}

int EncryptPacked(uint8_t* bytes, uint32_t count, const AesEncryptContext& context) {
  if (!HoldsEncryptionKey(context)) return RESULT_INVALID_ARGUMENTS;
  // A partial last block counts as whole: 17 bytes become 2 blocks, and all 32 bytes are
  // rewritten.
  const uint32_t blocks = BlocksCovering(count, 16);
  const uint8_t* sbox = GetAesTables().sbox;
  for (uint8_t* block = bytes; block != bytes + size_t(blocks) * 16; block += 16) {
    EncryptBlockWith(block, block, context, sbox);
  }
  return 0;
}

}  // namespace vzn
