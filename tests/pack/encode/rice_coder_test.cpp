/*
 * Checks the choice of a Rice parameter and the packing of the codes, each against a plain model
 * written here. BitsAt prices a block for one parameter, and the first test compares the chosen
 * price with the lowest of all acceptable ones. The second test spells out the expected bits one
 * by one and reads the packed words back to compare.
 */
#include "pack/encode/rice_coder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "unpack/method5_format.h"

namespace vzn {
namespace {

// Each code takes a sign bit, a closing one, k low bits and as many zeros as the quotient: -5 at k
// = 1 costs 2 + 1 + 2 = 5 bits. Widening before the negation keeps INT32_MIN from overflowing.
uint64_t BitsAt(const std::vector<int32_t>& residuals, uint32_t k) {
  uint64_t bits = 0;
  for (int32_t r : residuals) bits += 2 + k + (uint32_t(r < 0 ? -int64_t(r) : r) >> k);
  return bits;
}

// The chosen parameter is the cheapest that the reader accepts, found by
// trying them all; its count of bits is exact.
TEST(RiceCoderTest, ChoosesTheCheapestAcceptedParameter) {
  std::mt19937 random(3);
  struct Case {
    std::string name;
    std::vector<int32_t> residuals;
  };
  std::vector<Case> cases = {{"zeros", std::vector<int32_t>(384, 0)},
                             {"one value", {-5}},
                             {"one huge outlier", std::vector<int32_t>(384, 1)},
                             {"largest residuals", std::vector<int32_t>(384, -(1 << 20))}};
  // The outlier pulls k up while the other 383 values pull it down: by BitsAt, k = 11 costs 5504
  // bits, 10 and 12 cost 5632 each.
  cases[2].residuals[100] = 1 << 20;
  for (uint32_t scale : {1u, 20u, 3000u, 200000u}) {
    std::vector<int32_t> residuals;
    for (int i = 0; i < 384; ++i) residuals.push_back(int32_t(random() % (2 * scale + 1)) - int32_t(scale));
    cases.push_back({"uniform to " + std::to_string(scale), residuals});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t best = UINT64_MAX;
    for (uint32_t k = 0; k < 16; ++k) {
      uint32_t largest = 0;
      for (int32_t r : c.residuals) largest = std::max(largest, uint32_t(r < 0 ? -int64_t(r) : r));
      if ((largest >> k) < RICE_QUOTIENT_LIMIT) best = std::min(best, BitsAt(c.residuals, k));
    }
    const RiceChoice choice = ChooseRiceParameter(c.residuals.data(), uint32_t(c.residuals.size()));
    EXPECT_EQ(choice.bits, best);
    // Comparing prices instead of parameters lets either of two equally cheap parameters pass.
    EXPECT_EQ(choice.bits, BitsAt(c.residuals, choice.parameter));
  }
}

// Codes longer than a word (a long quotient) and codes that cross words
// come out bit for bit as sign, zeros, one, low bits.
TEST(RiceCoderTest, PacksCodesOfAnyLength) {
  const std::vector<int32_t> residuals = {0, -1, 5, -300000, 70, 1 << 19, -7};
  for (uint32_t k : {0u, 3u, 15u}) {
    SCOPED_TRACE(k);
    std::vector<bool> expected;
    for (int32_t r : residuals) {
      const uint32_t m = uint32_t(r < 0 ? -int64_t(r) : r);
      expected.push_back(r < 0);
      expected.insert(expected.end(), m >> k, false);
      expected.push_back(true);
      for (uint32_t bit = k; bit-- > 0;) expected.push_back((m >> bit) & 1);
    }
    WordPacker packer;
    packer.WriteBits(1, 1);  // a start off the word boundary
    WriteRiceCodes(packer, residuals.data(), uint32_t(residuals.size()), k);
    const std::vector<uint8_t> stream = packer.Finish();
    // The leading bit counts too, and the total is rounded up to whole 32-bit words of four bytes.
    ASSERT_EQ(stream.size(), (expected.size() + 1 + 31) / 32 * 4);
    for (size_t i = 0; i < expected.size(); ++i) {
      const size_t at = i + 1;
      // Bits fill a word from its top, but the word's bytes are stored lowest first: stream bit 33
      // is bit 30 of word 1, found in byte 7.
      const size_t word = at / 32, bit = 31 - at % 32;
      const uint32_t value = stream[4 * word] | stream[4 * word + 1] << 8 | stream[4 * word + 2] << 16 |
                             uint32_t(stream[4 * word + 3]) << 24;
      ASSERT_EQ(bool((value >> bit) & 1), expected[i]) << "bit " << i;
    }
  }
}

}  // namespace
}  // namespace vzn
