#include "crypto/aes_tables.h"

namespace vzn {
namespace {

uint8_t RotateLeft8(uint8_t value, int shift) {
  return uint8_t(value << shift | value >> (8 - shift));
}

uint8_t Xtime(uint8_t value) {
  return uint8_t(value << 1 ^ (value & 0x80 ? 0x1B : 0));
}

// Walks the multiplicative group with generator 3 while q runs through the
// inverses (multiplying by 3^-1), so every S-box entry costs a few shifts.
void BuildSboxes(AesTables& tables) {
  uint8_t p = 1;
  uint8_t q = 1;
  do {
    p = uint8_t(p ^ Xtime(p));
    q = uint8_t(q ^ q << 1);
    q = uint8_t(q ^ q << 2);
    q = uint8_t(q ^ q << 4);
    if (q & 0x80) q ^= 0x09;
    const uint8_t affine = uint8_t(q ^ RotateLeft8(q, 1) ^ RotateLeft8(q, 2) ^
                                   RotateLeft8(q, 3) ^ RotateLeft8(q, 4) ^ 0x63);
    tables.sbox[p] = affine;
  } while (p != 1);
  tables.sbox[0] = 0x63;  // zero has no inverse; the affine map of 0
  for (int i = 0; i < 256; ++i) tables.inverseSbox[tables.sbox[i]] = uint8_t(i);
}

void BuildRoundConstants(AesTables& tables) {
  uint8_t power = 1;
  for (uint32_t& constant : tables.roundConstants) {
    constant = power;
    power = Xtime(power);
  }
}

AesTables BuildTables() {
  AesTables tables;
  BuildSboxes(tables);
  BuildRoundConstants(tables);
  return tables;
}

}  // namespace

const AesTables& GetAesTables() {
  static const AesTables tables = BuildTables();
  return tables;
}

}  // namespace vzn
