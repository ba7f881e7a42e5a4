#include "pack/encode/rice_coder.h"

#include "unpack/method5_format.h"

namespace vzn {
namespace {

constexpr uint32_t kMaxParameter = (1u << RICE_PARAMETER_BITS) - 1;

uint32_t Magnitude(int32_t x) { return x < 0 ? 0u - uint32_t(x) : uint32_t(x); }

// The sums of quotients at three parameters in one pass. From the lowest
// accepted parameter on, each quotient is below 2^16, so 32 bits hold the
// sums of a block.
void QuotientSums(const int32_t* residuals, uint32_t count, const uint32_t (&k)[3], uint32_t (&sums)[3]) {
  uint32_t a = 0, b = 0, c = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t m = Magnitude(residuals[i]);
    a += m >> k[0];
    b += m >> k[1];
    c += m >> k[2];
  }
  sums[0] = a;
  sums[1] = b;
  sums[2] = c;
}

}  // namespace

MagnitudeSum SumMagnitudes(const int32_t* residuals, uint32_t count) {
  MagnitudeSum result;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t m = Magnitude(residuals[i]);
    result.allBits |= m;
    result.sum += m;
  }
  return result;
}

// The parameter starts from the mean magnitude; the cost is convex in k
// (each step up saves less than the one before), so the walk downhill from
// there ends at the cheapest. For samples of 16 bits a quotient stays far
// below the reader's limit from k = 15 on.
RiceChoice ChooseRiceParameter(const int32_t* residuals, uint32_t count, const MagnitudeSum& magnitudes) {
  uint32_t lowest = 0;
  while (lowest < kMaxParameter && (magnitudes.allBits >> lowest) >= RICE_QUOTIENT_LIMIT) ++lowest;
  uint32_t k = lowest;
  while (k < kMaxParameter && (uint64_t(2) << k) * count <= magnitudes.sum) ++k;
  for (;;) {
    const uint32_t tried[3] = {k > lowest ? k - 1 : k, k, k < kMaxParameter ? k + 1 : k};
    uint32_t sums[3];
    QuotientSums(residuals, count, tried, sums);
    uint64_t bits[3];
    for (int i = 0; i < 3; ++i) bits[i] = uint64_t(count) * (2 + tried[i]) + sums[i];
    if (bits[0] < bits[1]) {
      k = tried[0];
      if (k > lowest) continue;
      return RiceChoice{k, bits[0]};
    }
    if (bits[2] < bits[1]) {
      k = tried[2];
      if (k < kMaxParameter) continue;
      return RiceChoice{k, bits[2]};
    }
    return RiceChoice{k, bits[1]};
  }
}

void WriteRiceCodes(WordPacker& packer, const int32_t* residuals, uint32_t count, uint32_t parameter) {
  const uint32_t k = parameter;
  const uint32_t lowMask = (1u << k) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t magnitude = Magnitude(residuals[i]);
    const uint32_t sign = residuals[i] < 0 ? 1 : 0;
    const uint32_t quotient = magnitude >> k;
    const uint32_t tail = (1u << k) | (magnitude & lowMask);  // the ending one and the low bits
    if (quotient + k + 2 <= 32) {
      packer.WriteBits(sign << (quotient + k + 1) | tail, quotient + k + 2);
      continue;
    }
    packer.WriteBits(sign, 1);
    uint32_t zeros = quotient;
    for (; zeros >= 32; zeros -= 32) packer.WriteBits(0, 32);
    packer.WriteBits(0, zeros);
    packer.WriteBits(tail, k + 1);
  }
}

}  // namespace vzn
