#pragma once
// Rice codes of the 16-bit sample section: a sign bit, the magnitude's
// quotient by 2^k in unary (zeros ended by a one), its k low bits.
#include <cstdint>

#include "pack/encode/word_packer.h"

namespace vzn {

struct RiceChoice {
  uint32_t parameter = 0;
  uint64_t bits = 0;  // of the count codes, without the block's fields
};

// The size of a block's residuals: what the parameter's search starts from.
struct MagnitudeSum {
  uint64_t sum = 0;
  // Every magnitude ORed together: its top bit is the largest one's, which
  // is all that the reader's quotient limit asks about, and an OR costs
  // less than a maximum.
  uint32_t allBits = 0;
};
MagnitudeSum SumMagnitudes(const int32_t* residuals, uint32_t count);

// The parameter that codes the residuals in the fewest bits, among those
// whose quotients the reader accepts; magnitudes is their SumMagnitudes.
RiceChoice ChooseRiceParameter(const int32_t* residuals, uint32_t count, const MagnitudeSum& magnitudes);
inline RiceChoice ChooseRiceParameter(const int32_t* residuals, uint32_t count) {
  return ChooseRiceParameter(residuals, count, SumMagnitudes(residuals, count));
}

// The residuals' codes under parameter k.
void WriteRiceCodes(WordPacker& packer, const int32_t* residuals, uint32_t count, uint32_t parameter);

}  // namespace vzn
