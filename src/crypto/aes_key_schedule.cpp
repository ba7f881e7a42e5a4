/*
 * Expands an AES key into the forward schedule that both directions share. Words are loaded
 * little-endian, and each later word is derived from the previous one and the one a key length
 * back.
 */
#include "crypto/aes_key_schedule.h"

#include "crypto/aes_tables.h"
#include "crypto/aes_words.h"
#include "crypto/byte_order.h"

namespace vzn {
namespace {

uint32_t SubWord(uint32_t word, const uint8_t sbox[256]) {
  return uint32_t(sbox[word & 0xFF]) | uint32_t(sbox[word >> 8 & 0xFF]) << 8 |
         uint32_t(sbox[word >> 16 & 0xFF]) << 16 | uint32_t(sbox[word >> 24]) << 24;
}

}  // namespace

bool AesRoundsValid(uint32_t rounds) {
  return rounds == 10 || rounds == 12 || rounds == 14;
}

uint32_t ExpandAesSchedule(const uint8_t* key, uint32_t keyLength,
                           uint32_t roundKeys[AES_SCHEDULE_WORDS]) {
  if (keyLength != 16 && keyLength != 24 && keyLength != 32) return 0;
  const AesTables& tables = GetAesTables();
  const uint32_t keyWords = keyLength / 4;
  // Keys of 4, 6 and 8 words give 10, 12 and 14 rounds.
  const uint32_t rounds = (keyWords > 4 ? keyWords : 4) + 6;
  for (uint32_t i = 0; i < keyWords; ++i) roundKeys[i] = LoadLe32(key + 4 * i);
  // For a 16-byte key i ends at 43, so the constant index peaks at 43 / 4 - 1 = 9, the last of
  // ten.
  for (uint32_t i = keyWords; i < 4 * (rounds + 1); ++i) {
    uint32_t word = roundKeys[i - 1];
    if (i % keyWords == 0) {
      // RotWord moves row 1 into row 0: a right rotation in this packing.
      word = SubWord(RotateRight32(word, 8), tables.sbox) ^
             tables.roundConstants[i / keyWords - 1];
    } else if (keyWords > 6 && i % keyWords == 4) {
      // Only 32-byte keys, with 8 words, get this extra substitution halfway through each group.
      word = SubWord(word, tables.sbox);
    }
    roundKeys[i] = roundKeys[i - keyWords] ^ word;
  }
  return rounds;
}

}  // namespace vzn
