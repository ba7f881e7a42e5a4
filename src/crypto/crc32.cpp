#include "crypto/crc32.h"

#include "crypto/byte_order.h"
#include "crypto/cpu_features.h"
#include "crypto/crc32_internal.h"

#if VZN_CPU_X86
#include <immintrin.h>
#endif

namespace vzn {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected
constexpr int kSlices = 8;                    // bytes per step of the word-wise loop

// slice[k][i]: the register after byte i followed by k zero bytes, so that
// eight independent lookups advance the register by eight bytes at once.
struct Crc32Tables {
  uint32_t slice[kSlices][256];
};

constexpr uint32_t ShiftEightBits(uint32_t crc) {
  for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? kPolynomial : 0);
  return crc;
}

static_assert(ShiftEightBits(1) == 0x77073096, "the standard CRC-32 table");

// Built at first use rather than at compile time: 8 KiB of zero-filled data
// cost nothing in the installer's file, 8 KiB of constants would. The
// program has a single thread.
Crc32Tables builtTables;
bool tablesBuilt = false;

const Crc32Tables& Tables() {
  if (tablesBuilt) return builtTables;
  Crc32Tables& tables = builtTables;
  for (uint32_t i = 0; i < 256; ++i) tables.slice[0][i] = ShiftEightBits(i);
  for (int k = 1; k < kSlices; ++k) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t previous = tables.slice[k - 1][i];
      tables.slice[k][i] = (previous >> 8) ^ tables.slice[0][previous & 0xFF];
    }
  }
  tablesBuilt = true;
  return tables;
}

#if VZN_CPU_X86
// Folding by carry-less multiplication (the published PCLMULQDQ method for
// reflected CRCs). A constant for a distance of n bits is x^n mod P,
// bit-reflected and shifted left by one to line up with the 127-bit product.
constexpr uint64_t FoldConstant(int n) {
  uint32_t power = 0x80000000;  // x^0
  for (int i = 0; i < n; ++i) power = (power >> 1) ^ ((power & 1) ? kPolynomial : 0);
  return uint64_t{power} << 1;
}

// floor(x^64 / P), bit-reflected over its 33 bits: the quotient bits are the
// ones that the reflected shift register drops while it divides.
constexpr uint64_t BarrettQuotient() {
  uint32_t remainder = 1;  // x^31
  uint64_t quotient = 0;
  for (int i = 0; i <= 32; ++i) {
    const uint32_t bit = remainder & 1;
    quotient |= uint64_t{bit} << i;
    remainder = (remainder >> 1) ^ (bit ? kPolynomial : 0);
  }
  return quotient;
}

// Pairs of constants for the low and high halves of a 128-bit lane.
constexpr uint64_t kFourLanesLow = FoldConstant(4 * 128 + 32);
constexpr uint64_t kFourLanesHigh = FoldConstant(4 * 128 - 32);
constexpr uint64_t kOneLaneLow = FoldConstant(128 + 32);
constexpr uint64_t kOneLaneHigh = FoldConstant(128 - 32);
constexpr uint64_t kTo64 = FoldConstant(64);
constexpr uint64_t kBarrettQuotient = BarrettQuotient();
constexpr uint64_t kPolynomialFull = (uint64_t{kPolynomial} << 1) | 1;  // P, reflected, 33 bits

constexpr int kLanes = 4;
constexpr uint32_t kLaneBytes = 16;
constexpr uint32_t kClmulMinimum = kLanes * kLaneBytes;

#define VZN_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

VZN_CLMUL_TARGET inline __m128i FoldInto(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

VZN_CLMUL_TARGET inline __m128i Load128(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// length: a multiple of 16, at least kClmulMinimum.
VZN_CLMUL_TARGET uint32_t Crc32FoldClmul(uint32_t crc, const uint8_t* data, uint32_t length) {
  const __m128i fourLanes = _mm_set_epi64x(kFourLanesHigh, kFourLanesLow);
  const __m128i oneLane = _mm_set_epi64x(kOneLaneHigh, kOneLaneLow);
  const __m128i to64 = _mm_set_epi64x(0, kTo64);
  const __m128i barrett = _mm_set_epi64x(kBarrettQuotient, kPolynomialFull);
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

  __m128i lane[kLanes];
  for (int i = 0; i < kLanes; ++i) lane[i] = Load128(data + i * kLaneBytes);
  lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
  data += kClmulMinimum;
  length -= kClmulMinimum;

  for (; length >= kClmulMinimum; data += kClmulMinimum, length -= kClmulMinimum) {
    for (int i = 0; i < kLanes; ++i) {
      lane[i] = FoldInto(lane[i], fourLanes, Load128(data + i * kLaneBytes));
    }
  }
  __m128i folded = lane[0];
  for (int i = 1; i < kLanes; ++i) folded = FoldInto(folded, oneLane, lane[i]);
  for (; length >= kLaneBytes; data += kLaneBytes, length -= kLaneBytes) {
    folded = FoldInto(folded, oneLane, Load128(data));
  }

  // 128 bits to 64, then to 32 by Barrett reduction.
  folded = _mm_xor_si128(_mm_srli_si128(folded, 8), _mm_clmulepi64_si128(folded, oneLane, 0x10));
  folded = _mm_xor_si128(_mm_srli_si128(folded, 4),
                         _mm_clmulepi64_si128(_mm_and_si128(folded, low32), to64, 0x00));
  __m128i reduction = _mm_clmulepi64_si128(_mm_and_si128(folded, low32), barrett, 0x10);
  reduction = _mm_clmulepi64_si128(_mm_and_si128(reduction, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(folded, reduction), 1));
}
#endif

}  // namespace

uint32_t Crc32UpdatePortable(uint32_t crc, const uint8_t* data, uint32_t length) {
  const auto& t = Tables().slice;
  for (; length >= kSlices; data += kSlices, length -= kSlices) {
    const uint32_t low = crc ^ LoadLe32(data);
    const uint32_t high = LoadLe32(data + 4);
    // The second word does not depend on the register: its lookups overlap the
    // first word's, and a balanced sum keeps the dependent chain short.
    const uint32_t later =
        (t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF]) ^ (t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24]);
    crc = ((t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF]) ^ (t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24])) ^
          later;
  }
  for (; length != 0; ++data, --length) crc = t[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
  return crc;
}

namespace {

#if VZN_CPU_X86
uint32_t Crc32UpdateClmul(uint32_t crc, const uint8_t* bytes, uint32_t length) {
  if (length >= kClmulMinimum) {
    const uint32_t folded = length & ~(kLaneBytes - 1);
    crc = Crc32FoldClmul(crc, bytes, folded);
    bytes += folded;
    length -= folded;
  }
  return Crc32UpdatePortable(crc, bytes, length);
}
#endif

using Crc32Path = uint32_t (*)(uint32_t crc, const uint8_t* bytes, uint32_t length);

Crc32Path ChooseCrc32Path() {
#if VZN_CPU_X86
  if (CpuHasClmul()) return Crc32UpdateClmul;
#endif
  return Crc32UpdatePortable;
}

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, uint32_t length) {
  static const Crc32Path path = ChooseCrc32Path();
  if (data == nullptr) return 0;
  return path(crc, static_cast<const uint8_t*>(data), length);
}

}  // namespace vzn
