#include "pack/encode/lz_range_blocks.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pack/encode/range_encoder.h"
#include "unpack/delta_filter.h"

namespace vzn::lz {
namespace {

// Only the best few codings by a quick estimate are tried for real.
constexpr size_t kTried = 2;

struct Histogram {
  uint32_t counts[256] = {};
  uint32_t total = 0;
  void Add(uint8_t value) {
    ++counts[value];
    ++total;
  }
  double Bits() const {
    double bits = 0;
    for (uint32_t count : counts) {
      if (count != 0) bits += count * std::log2(double(total) / count);
    }
    return bits;
  }
};

struct Estimate {
  RangeCoding coding;
  double bits;
};

// Order-0 entropy of the bytes as they stand, of byte differences at lags
// 1 to 4 (interleaved channels), and of 16-bit word differences at lags 1
// and 2 (mono and stereo samples); each maps onto a filter setting whose
// predictor starts with that difference.
std::vector<Estimate> EstimateCodings(const uint8_t* bytes, uint32_t count) {
  auto raw = std::make_unique<Histogram>();
  auto lags = std::make_unique<Histogram[]>(4);
  auto wordLags = std::make_unique<Histogram[]>(2);
  for (uint32_t i = 0; i < count; ++i) {
    raw->Add(bytes[i]);
    for (uint32_t lag = 1; lag <= 4 && lag <= i; ++lag) lags[lag - 1].Add(uint8_t(bytes[i - lag] - bytes[i]));
  }
  for (uint32_t i = 4; i + 1 < count; i += 2) {
    const uint16_t word = uint16_t(bytes[i] | bytes[i + 1] << 8);
    for (uint32_t lag = 1; lag <= 2; ++lag) {
      const uint32_t at = i - 2 * lag;
      const uint16_t residual = uint16_t(uint16_t(bytes[at] | bytes[at + 1] << 8) - word);
      wordLags[lag - 1].Add(uint8_t(residual));
      wordLags[lag - 1].Add(uint8_t(residual >> 8));
    }
  }
  std::vector<Estimate> estimates;
  estimates.push_back({RangeCoding{false, 0, 1, 1}, raw->Bits()});
  for (uint32_t lag = 1; lag <= 4; ++lag) {
    estimates.push_back({RangeCoding{false, 1, lag, lag}, lags[lag - 1].Bits()});
  }
  for (uint32_t lag = 1; lag <= 2; ++lag) {
    estimates.push_back({RangeCoding{true, lag - 1, 1, 2}, wordLags[lag - 1].Bits()});
  }
  std::sort(estimates.begin(), estimates.end(),
            [](const Estimate& a, const Estimate& b) { return a.bits < b.bits; });
  return estimates;
}

std::vector<uint8_t> Filtered(const uint8_t* bytes, uint32_t count, const RangeCoding& coding) {
  std::vector<uint8_t> filtered(bytes, bytes + count);
  auto filter = std::make_unique<DeltaFilter>();
  filter->Reset(coding.initialKind, coding.words ? DeltaFilter::KIND_WORDS : DeltaFilter::KIND_BYTES,
                coding.filterChannels);
  filter->Encode(filtered.data(), count);
  return filtered;
}

}  // namespace

RangeChoice ChooseRangeCoding(const uint8_t* bytes, uint32_t count, uint64_t cheaperThan) {
  RangeChoice best;
  const std::vector<Estimate> estimates = EstimateCodings(bytes, count);
  // The models adapt and start flat: real coding costs a little more than
  // the entropy, so an estimate well above the bar is not worth trying.
  if (cheaperThan != UINT64_MAX && estimates.front().bits > double(cheaperThan)) return best;
  for (size_t i = 0; i < std::min(kTried, estimates.size()); ++i) {
    const RangeCoding& coding = estimates[i].coding;
    const std::vector<uint8_t> filtered = Filtered(bytes, count, coding);
    const uint64_t bits =
        RANGE_BLOCK_HEADER_BITS + RangeBlockBits(filtered.data(), count, coding.coderChannels);
    if (bits < best.bits) best = {coding, bits};
  }
  return best;
}

void WriteRangeBlock(BitWriter& writer, const uint8_t* bytes, uint32_t count, const RangeCoding& coding) {
  writer.WriteBits(1, 1);
  writer.WriteFlag(coding.words);
  writer.WriteBits(coding.initialKind, 3);
  writer.WriteBits(coding.filterChannels - 1, 2);
  writer.WriteBits(coding.coderChannels - 1, 2);
  writer.WriteBits(count, 15);
  const std::vector<uint8_t> filtered = Filtered(bytes, count, coding);
  EncodeRangeBlock(writer, filtered.data(), count, coding.coderChannels);
}

std::vector<uint32_t> RangePieces(uint64_t runPosition, size_t count, uint32_t dictionarySize) {
  std::vector<uint32_t> pieces;
  while (count != 0) {
    const uint64_t toWindowEnd = dictionarySize - runPosition % dictionarySize;
    const uint32_t piece = uint32_t(std::min<uint64_t>({count, toWindowEnd, MAX_RANGE_BLOCK_BYTES}));
    pieces.push_back(piece);
    runPosition += piece;
    count -= piece;
  }
  return pieces;
}

}  // namespace vzn::lz
