#pragma once
// The writing side of the prefix codes: length-limited canonical codes built
// from symbol counts, and the three ways of sending their code lengths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/encode/bit_writer.h"

namespace vzn {

using CodeLengths = std::vector<uint8_t>;

// Lengths of a complete canonical code for these counts, none above maxBits
// (15 for the big tables, 7 for a pre-code). Symbols counted 0 get length 0,
// except that a code always has at least two symbols of non-zero length
// (a symbol that is never used fills the place when fewer occur), so that
// the reader can build it. The lengths are optimal for the limit. Throws
// std::invalid_argument for an alphabet of fewer than two symbols or more
// used symbols than codes of maxBits bits.
CodeLengths LimitedCodeLengths(const std::vector<uint32_t>& counts, uint32_t maxBits);

// Canonical codes in the reader's order: shorter codes first, then by symbol.
class PrefixEncoder {
 public:
  PrefixEncoder() = default;
  explicit PrefixEncoder(CodeLengths lengths);
  void Put(BitWriter& writer, uint32_t symbol) const {
    writer.WriteBits(codes_[symbol], lengths_[symbol]);
  }
  uint32_t Length(uint32_t symbol) const { return lengths_[symbol]; }
  uint32_t Code(uint32_t symbol) const { return codes_[symbol]; }
  const CodeLengths& Lengths() const { return lengths_; }

 private:
  CodeLengths lengths_;
  std::vector<uint32_t> codes_;
};

// The bits a stream of symbols with these counts costs under these lengths.
uint64_t CodedBits(const std::vector<uint32_t>& counts, const CodeLengths& lengths);

// 4 bits per symbol; every length at most 15.
void WritePlainLengths(BitWriter& writer, const CodeLengths& lengths);

// One pre-code for several tables sent after it, in the order added: the
// tables become run-length symbols (0-15, 16 repeat, 17 and 18 zero runs),
// and the pre-code (at most 7 bits) is built from their counts.
class PrecodedLengths {
 public:
  static constexpr uint32_t PRECODE_SYMBOLS = 19;
  static constexpr uint32_t PRECODE_BITS = 7;

  PrecodedLengths();
  // Every length at most 15. The pre-code is made for the tables so far.
  void Add(const CodeLengths& lengths);
  // The 19 pre-code lengths as plain 4-bit values.
  void WritePrecode(BitWriter& writer) const;
  // Table `index` (in the order added) through the pre-code.
  void WriteTable(BitWriter& writer, size_t index) const;
  // Pre-code plus every table, in bits.
  uint64_t CostBits() const;

 private:
  struct Run {
    uint8_t symbol;
    uint8_t extra;  // the value of its extra bits
  };
  static std::vector<Run> RunsOf(const CodeLengths& lengths);
  // Built when first asked for after the last table was added: the tables
  // are mostly added together and then costed or written.
  const PrefixEncoder& Precode() const;

  std::vector<std::vector<Run>> tables_;
  std::vector<uint32_t> counts_ = std::vector<uint32_t>(PRECODE_SYMBOLS);
  mutable PrefixEncoder precode_;
  mutable bool precodeBuilt_ = false;
};

// Delta coding against the previous symbol's length.
void WriteDeltaLengths(BitWriter& writer, const CodeLengths& lengths);
uint64_t DeltaLengthsCost(const CodeLengths& lengths);

}  // namespace vzn
