#include "pack/encode/prefix_code.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace vzn {
namespace {

constexpr uint32_t kLengthBits = 4;
constexpr uint8_t kLargestSentLength = 15;  // what 4 bits can say
constexpr uint32_t kRepeatPrevious = 16;
constexpr uint32_t kShortZeroRun = 17;
constexpr uint32_t kLongZeroRun = 18;
constexpr size_t kMinRepeat = 3, kMaxRepeat = 6;
constexpr size_t kMinShortZeros = 3;
constexpr size_t kMinLongZeros = 11, kMaxLongZeros = 138;

void RequireSendableLengths(const CodeLengths& lengths) {
  for (uint8_t length : lengths) {
    if (length > kLargestSentLength) throw std::invalid_argument("code length above 15");
  }
}

// Package-merge: the optimal lengths for `sorted` (symbols by rising count)
// with none above maxBits. Level k holds the leaves merged with the packages
// of level k - 1 (a leaf first where weights tie); a leaf in the first
// 2n - 2 items of the top level, and in the items that the chosen packages
// take from the levels below, gains one bit each time it is chosen. The
// leaves of a level come in sorted order, so the chosen items of a level are
// told by how many of them are packages: a flag per item is all a level
// keeps.
void PackageMerge(const std::vector<uint32_t>& sorted, const std::vector<uint32_t>& counts,
                  uint32_t maxBits, CodeLengths& lengths) {
  const size_t n = sorted.size();
  const size_t width = 2 * n;  // more items than any level holds
  std::vector<uint64_t> leaves(n), below(width), merged(width);
  for (size_t i = 0; i < n; ++i) leaves[i] = counts[sorted[i]];
  std::vector<uint8_t> isPackage(size_t{maxBits} * width, 0);
  std::vector<size_t> levelSize(maxBits, n);
  std::copy(leaves.begin(), leaves.end(), below.begin());
  for (uint32_t level = 1; level < maxBits; ++level) {
    uint8_t* flags = isPackage.data() + size_t{level} * width;
    const size_t packages = levelSize[level - 1] / 2;
    size_t leaf = 0, package = 0, out = 0;
    while (leaf < n || package < packages) {
      const uint64_t packageWeight =
          package < packages ? below[2 * package] + below[2 * package + 1] : UINT64_MAX;
      if (leaf < n && !(packageWeight < leaves[leaf])) {
        merged[out++] = leaves[leaf++];
      } else {
        flags[out] = 1;
        merged[out++] = packageWeight;
        ++package;
      }
    }
    levelSize[level] = out;
    below.swap(merged);
  }
  size_t take = 2 * n - 2;
  for (size_t level = maxBits; level-- > 0;) {
    const uint8_t* flags = isPackage.data() + level * width;
    size_t packages = 0;
    for (size_t i = 0; i < take; ++i) packages += flags[i];
    for (size_t i = 0; i < take - packages; ++i) ++lengths[sorted[i]];
    take = 2 * packages;
  }
}

// The shortest pattern from one length to the next.
struct DeltaStep {
  uint32_t code;
  uint32_t bits;
};

DeltaStep DeltaStepOf(uint32_t previous, uint32_t length) {
  if (length == previous) return {0x0, 1};
  if (length == previous + 1) return {0x2, 2};
  if (length + 1 == previous) return {0xC, 4};
  if (length == previous + 2) return {0xD, 4};
  return {0x70 | length, 7};
}

uint32_t ExtraBitsOf(uint32_t precodeSymbol) {
  switch (precodeSymbol) {
    case kRepeatPrevious:
      return 2;
    case kShortZeroRun:
      return 3;
    case kLongZeroRun:
      return 7;
    default:
      return 0;
  }
}

}  // namespace

CodeLengths LimitedCodeLengths(const std::vector<uint32_t>& counts, uint32_t maxBits) {
  if (counts.size() < 2) throw std::invalid_argument("a prefix code needs two symbols");
  std::vector<uint32_t> used;
  for (uint32_t symbol = 0; symbol < counts.size(); ++symbol) {
    if (counts[symbol] != 0) used.push_back(symbol);
  }
  // The reader accepts only complete codes, which need two symbols at least.
  for (uint32_t symbol = 0; used.size() < 2; ++symbol) {
    if (counts[symbol] == 0) used.push_back(symbol);
  }
  if (maxBits >= 32 || used.size() > (size_t(1) << maxBits)) {
    throw std::invalid_argument("too many symbols for the code length limit");
  }
  // By rising count, equal counts in symbol order: one key sorts both.
  std::vector<uint64_t> keys(used.size());
  for (size_t i = 0; i < used.size(); ++i) keys[i] = uint64_t{counts[used[i]]} << 32 | used[i];
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i < used.size(); ++i) used[i] = uint32_t(keys[i]);
  CodeLengths lengths(counts.size(), 0);
  PackageMerge(used, counts, maxBits, lengths);
  return lengths;
}

PrefixEncoder::PrefixEncoder(CodeLengths lengths)
    : lengths_(std::move(lengths)), codes_(lengths_.size()) {
  const uint8_t longest =
      lengths_.empty() ? 0 : *std::max_element(lengths_.begin(), lengths_.end());
  std::vector<uint32_t> perLength(longest + 1u, 0);
  for (uint8_t length : lengths_) ++perLength[length];
  perLength[0] = 0;  // unused symbols take no codes
  // Deflate's canonical assignment: each length starts where the shorter
  // ones end, doubled.
  std::vector<uint32_t> next(longest + 1u, 0);
  uint32_t code = 0;
  for (uint32_t length = 1; length <= longest; ++length) {
    code = (code + perLength[length - 1]) << 1;
    next[length] = code;
  }
  for (size_t symbol = 0; symbol < lengths_.size(); ++symbol) {
    if (lengths_[symbol] != 0) codes_[symbol] = next[lengths_[symbol]]++;
  }
}

uint64_t CodedBits(const std::vector<uint32_t>& counts, const CodeLengths& lengths) {
  uint64_t bits = 0;
  for (size_t symbol = 0; symbol < counts.size(); ++symbol) {
    bits += uint64_t(counts[symbol]) * lengths[symbol];
  }
  return bits;
}

void WritePlainLengths(BitWriter& writer, const CodeLengths& lengths) {
  RequireSendableLengths(lengths);
  for (uint8_t length : lengths) writer.WriteBits(length, kLengthBits);
}

PrecodedLengths::PrecodedLengths() = default;

// Greedy runs: the longest zero runs first (a remainder of 1 or 2 zeros after
// a long run is avoided by shortening it), and repeats of a length after the
// length itself.
std::vector<PrecodedLengths::Run> PrecodedLengths::RunsOf(const CodeLengths& lengths) {
  std::vector<Run> runs;
  const auto put = [&runs](uint32_t symbol, size_t extra) {
    runs.push_back({uint8_t(symbol), uint8_t(extra)});
  };
  for (size_t i = 0; i < lengths.size();) {
    const uint8_t value = lengths[i];
    size_t left = 1;
    while (i + left < lengths.size() && lengths[i + left] == value) ++left;
    i += left;
    if (value == 0) {
      while (left >= kMinLongZeros) {
        size_t take = std::min(left, kMaxLongZeros);
        if (left - take != 0 && left - take < kMinShortZeros) take = left - kMinShortZeros;
        put(kLongZeroRun, take - kMinLongZeros);
        left -= take;
      }
      if (left >= kMinShortZeros) {
        put(kShortZeroRun, left - kMinShortZeros);
        left = 0;
      }
    } else {
      put(value, 0);
      for (--left; left >= kMinRepeat; left -= std::min(left, kMaxRepeat)) {
        put(kRepeatPrevious, std::min(left, kMaxRepeat) - kMinRepeat);
      }
    }
    for (; left > 0; --left) put(value, 0);
  }
  return runs;
}

void PrecodedLengths::Add(const CodeLengths& lengths) {
  RequireSendableLengths(lengths);
  tables_.push_back(RunsOf(lengths));
  for (const Run& run : tables_.back()) ++counts_[run.symbol];
  precodeBuilt_ = false;
}

const PrefixEncoder& PrecodedLengths::Precode() const {
  if (!precodeBuilt_) {
    precode_ = PrefixEncoder(LimitedCodeLengths(counts_, PRECODE_BITS));
    precodeBuilt_ = true;
  }
  return precode_;
}

void PrecodedLengths::WritePrecode(BitWriter& writer) const {
  WritePlainLengths(writer, Precode().Lengths());
}

void PrecodedLengths::WriteTable(BitWriter& writer, size_t index) const {
  const PrefixEncoder& precode = Precode();
  for (const Run& run : tables_.at(index)) {
    precode.Put(writer, run.symbol);
    writer.WriteBits(run.extra, ExtraBitsOf(run.symbol));
  }
}

uint64_t PrecodedLengths::CostBits() const {
  uint64_t bits = uint64_t(PRECODE_SYMBOLS) * kLengthBits + CodedBits(counts_, Precode().Lengths());
  for (uint32_t symbol = kRepeatPrevious; symbol < PRECODE_SYMBOLS; ++symbol) {
    bits += uint64_t(counts_[symbol]) * ExtraBitsOf(symbol);
  }
  return bits;
}

void WriteDeltaLengths(BitWriter& writer, const CodeLengths& lengths) {
  RequireSendableLengths(lengths);
  if (lengths.empty()) return;
  writer.WriteBits(lengths[0], kLengthBits);
  for (size_t i = 1; i < lengths.size(); ++i) {
    const DeltaStep step = DeltaStepOf(lengths[i - 1], lengths[i]);
    writer.WriteBits(step.code, step.bits);
  }
}

uint64_t DeltaLengthsCost(const CodeLengths& lengths) {
  if (lengths.empty()) return 0;
  uint64_t bits = kLengthBits;
  for (size_t i = 1; i < lengths.size(); ++i) bits += DeltaStepOf(lengths[i - 1], lengths[i]).bits;
  return bits;
}

}  // namespace vzn
