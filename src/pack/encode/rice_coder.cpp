#include "pack/encode/rice_coder.h"

#include "unpack/method5_format.h"

namespace vzn {
namespace {

constexpr uint32_t kMaxParameter = (1u << RICE_PARAMETER_BITS) - 1;

uint32_t Magnitude(int32_t x) { return x < 0 ? 0u - uint32_t(x) : uint32_t(x); }

uint64_t QuotientSum(const uint32_t* magnitudes, uint32_t count, uint32_t k) {
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += magnitudes[i] >> k;
  return sum;
}

}  // namespace

// The parameter starts from the mean magnitude; the cost is convex in k
// (each step up saves less than the one before), so the walk downhill from
// there ends at the cheapest. For samples of 16 bits a quotient stays far
// below the reader's limit from k = 15 on.
RiceChoice ChooseRiceParameter(const int32_t* residuals, uint32_t count) {
  uint32_t magnitudes[SAMPLE_BLOCK_LENGTH];
  uint32_t largest = 0;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t m = Magnitude(residuals[i]);
    magnitudes[i] = m;
    largest = m > largest ? m : largest;
    sum += m;
  }
  uint32_t lowest = 0;
  while (lowest < kMaxParameter && (largest >> lowest) >= RICE_QUOTIENT_LIMIT) ++lowest;
  uint32_t k = lowest;
  while (k < kMaxParameter && (uint64_t(2) << k) * count <= sum) ++k;
  const auto bitsAt = [&](uint32_t parameter) {
    return uint64_t(count) * (2 + parameter) + QuotientSum(magnitudes, count, parameter);
  };
  uint64_t bits = bitsAt(k);
  while (k > lowest) {
    const uint64_t below = bitsAt(k - 1);
    if (below >= bits) break;
    bits = below;
    --k;
  }
  while (k < kMaxParameter) {
    const uint64_t above = bitsAt(k + 1);
    if (above >= bits) break;
    bits = above;
    ++k;
  }
  return RiceChoice{k, bits};
}

void RicePacker::PutResiduals(const int32_t* residuals, uint32_t count, uint32_t parameter) {
  const uint32_t k = parameter;
  const uint32_t lowMask = (1u << k) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t magnitude = Magnitude(residuals[i]);
    const uint32_t sign = residuals[i] < 0 ? 1 : 0;
    const uint32_t quotient = magnitude >> k;
    const uint32_t tail = (1u << k) | (magnitude & lowMask);  // the ending one and the low bits
    if (quotient + k + 2 <= 32) {
      Put(sign << (quotient + k + 1) | tail, quotient + k + 2);
      continue;
    }
    Put(sign, 1);
    uint32_t zeros = quotient;
    for (; zeros >= 32; zeros -= 32) Put(0, 32);
    Put(0, zeros);
    Put(tail, k + 1);
  }
}

void RicePacker::MoveTo(BitWriter& writer) {
  for (uint32_t word : words_) writer.WriteBits(word, 32);
  if (used_ > 0) writer.WriteBits(uint32_t(pending_) & ((1u << used_) - 1), used_);
  words_.clear();
  pending_ = 0;
  used_ = 0;
}

}  // namespace vzn
