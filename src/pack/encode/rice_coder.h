#pragma once
// Rice codes of the 16-bit sample section: a sign bit, the magnitude's
// quotient by 2^k in unary (zeros ended by a one), its k low bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/bit_writer.h"

namespace vzn {

struct RiceChoice {
  uint32_t parameter = 0;
  uint64_t bits = 0;  // of the count codes, without the block's fields
};

// The parameter that codes the residuals in the fewest bits, among those
// whose quotients the reader accepts.
RiceChoice ChooseRiceParameter(const int32_t* residuals, uint32_t count);

// Collects codes in 32-bit words, so that the bit writer sees whole words
// rather than a call per code.
class RicePacker {
 public:
  // The low length bits of code, most significant first; length <= 32.
  void Put(uint32_t code, uint32_t length) {
    pending_ = (pending_ << length) | code;
    used_ += length;
    if (used_ >= 32) {
      used_ -= 32;
      words_.push_back(uint32_t(pending_ >> used_));
    }
  }
  void Reserve(size_t words) { words_.reserve(words); }
  void PutResiduals(const int32_t* residuals, uint32_t count, uint32_t parameter);
  // Hands everything over and starts empty.
  void MoveTo(BitWriter& writer);

 private:
  std::vector<uint32_t> words_;
  uint64_t pending_ = 0;  // its low used_ bits are still to be stored
  uint32_t used_ = 0;
};

}  // namespace vzn
