/*
 * Decrypts AES blocks with the plain forward key schedule, run backwards. AesExpandKey must fill
 * the context first; the decrypting functions refuse one without a valid direction and round
 * count. Single blocks take the portable cipher, while DecryptPacked sends whole buffers down a
 * path picked once per process: AES instructions where the processor has them, the portable loop
 * otherwise.
 */
#include "crypto/aes.h"

#include <cstddef>

#include "crypto/aes_key_schedule.h"
#include "crypto/aes_ni.h"
#include "crypto/aes_tables.h"
#include "crypto/aes_words.h"
#include "crypto/block_count.h"
#include "crypto/byte_order.h"

namespace vzn {
namespace {

// A zeroed context fails on its direction and a refused key on its zero rounds, so neither reaches
// the cipher.
bool HoldsDecryptionKey(const AesDecryptContext& context) {
  return context.direction == AES_DECRYPTION && AesRoundsValid(context.rounds);
}

// InvShiftRows and InvSubBytes for one output column: row r comes from the
// column r places to the left.
uint32_t InverseSubShiftColumn(const uint32_t state[4], int column, const uint8_t* inverseSbox) {
  return uint32_t(inverseSbox[state[column] & 0xFF]) |
         uint32_t(inverseSbox[state[(column + 3) & 3] >> 8 & 0xFF]) << 8 |
         uint32_t(inverseSbox[state[(column + 2) & 3] >> 16 & 0xFF]) << 16 |
         uint32_t(inverseSbox[state[(column + 1) & 3] >> 24]) << 24;
}

void InverseSubShiftAddKey(uint32_t state[4], const uint32_t* roundKey, const uint8_t* inverseSbox) {
  // Each new column draws on all four old ones, so state must stay intact until the last is
  // computed.
  uint32_t next[4];
  for (int column = 0; column < 4; ++column) {
    next[column] = InverseSubShiftColumn(state, column, inverseSbox) ^ roundKey[column];
  }
  for (int column = 0; column < 4; ++column) state[column] = next[column];
}

// The straightforward inverse cipher: round keys in reverse order, no
// transformed schedule.
void DecryptBlockWith(const uint8_t* in, uint8_t* out, const AesDecryptContext& context,
                      const uint8_t* inverseSbox) {
  const uint32_t* roundKeys = context.roundKeys;
  uint32_t state[4];
  for (int column = 0; column < 4; ++column) {
    state[column] = LoadLe32(in + 4 * column) ^ roundKeys[4 * context.rounds + column];
  }
  // With 10 rounds, words 40 to 43 were added above, this loop uses keys 9 to 1, and the final
  // step uses words 0 to 3 without InvMixColumns.
  for (uint32_t round = context.rounds - 1; round > 0; --round) {
    InverseSubShiftAddKey(state, roundKeys + 4 * round, inverseSbox);
    // Running this after the key is added is what lets the round keys stay untransformed.
    for (uint32_t& column : state) column = InverseMixColumnWord(column);
  }
  InverseSubShiftAddKey(state, roundKeys, inverseSbox);
  for (int column = 0; column < 4; ++column) StoreLe32(out + 4 * column, state[column]);
}

}  // namespace

int AesExpandKey(const uint8_t* key, uint32_t keyLength, AesDecryptContext& context) {
  context.rounds = ExpandAesSchedule(key, keyLength, context.roundKeys);
  // Direction keeps its old value here; the zero round count alone makes the context unusable.
  if (context.rounds == 0) return 0;
  context.direction = AES_DECRYPTION;
  return 1;
}

int AesDecryptBlock(const uint8_t in[16], uint8_t out[16], const AesDecryptContext& context) {
  if (!HoldsDecryptionKey(context)) return 0;
  DecryptBlockWith(in, out, context, GetAesTables().inverseSbox);
  return 1;
}

namespace {

void AesDecryptBlocksPortable(uint8_t* bytes, uint32_t blocks, const AesDecryptContext& context) {
  const uint8_t* inverseSbox = GetAesTables().inverseSbox;
  for (uint8_t* block = bytes; block != bytes + size_t(blocks) * 16; block += 16) {
    DecryptBlockWith(block, block, context, inverseSbox);
  }
}

using AesDecryptBlocksPath = void (*)(uint8_t* bytes, uint32_t blocks, const AesDecryptContext& context);

AesDecryptBlocksPath ChooseAesDecryptBlocksPath() {
#if VZN_CPU_X86
  if (CpuHasAes()) return AesNiDecryptBlocks;
#endif
  return AesDecryptBlocksPortable;
}

}  // namespace

int DecryptPacked(uint8_t* bytes, uint32_t count, uint32_t kind,
                  const AesDecryptContext& context) {
  // The kind is only checked; the number of rounds comes from the context.
  if (kind != AES_KIND_128 && kind != AES_KIND_256) return RESULT_UNKNOWN_FORMAT;
  if (!HoldsDecryptionKey(context)) return RESULT_INVALID_ARGUMENTS;
  static const AesDecryptBlocksPath path = ChooseAesDecryptBlocksPath();
  path(bytes, BlocksCovering(count, 16), context);
  return 0;
}

}  // namespace vzn
