#pragma once
// Hand-made streams of methods 1 to 4: blocks whose symbols a test names one
// by one under fixed codes, range-coded blocks, filter headers; and the run of
// such entries through the real unpack step.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "crypto/test_bytes.h"
#include "pack/encode/bit_writer.h"
#include "pack/encode/prefix_code.h"
#include "pack/encode/range_encoder.h"
#include "unpack/delta_filter.h"
#include "unpack/lz_symbols.h"
#include "unpack/unpack_harness.h"

namespace vzn::testing {

enum class LzHeaderForm { TWO_TABLES, PRECODED, DELTA };

// A code (value, length) for every symbol of an alphabet, and its lengths.
struct FixedCode {
  CodeLengths lengths;
  std::vector<std::pair<uint32_t, uint32_t>> codes;

  explicit FixedCode(const std::vector<uint32_t>& counts) : lengths(LimitedCodeLengths(counts, 15)) {
    const PrefixEncoder encoder(lengths);
    for (uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
      BitWriter bits;
      encoder.Put(bits, symbol);
      const std::vector<uint8_t> bytes = bits.Finish();
      // The code sits at the top of the first little-endian word.
      const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
      codes.emplace_back(word >> (32 - lengths[symbol]), lengths[symbol]);
    }
  }
};

// Every symbol of each alphabet has a code. Table B gives the symbols other
// codes than table A, so that decoding with the wrong one shows.
struct LzFixedCodes {
  static std::vector<uint32_t> Even(uint32_t count) { return std::vector<uint32_t>(count, 1); }
  static std::vector<uint32_t> Descending(uint32_t count) {
    std::vector<uint32_t> counts(count);
    for (uint32_t i = 0; i < count; ++i) counts[i] = 4 * (count - i);
    return counts;
  }

  FixedCode mainA{Even(lz::MAIN_SYMBOLS)};
  FixedCode mainB{Descending(lz::MAIN_SYMBOLS)};
  FixedCode lengths{Even(lz::LENGTH_SYMBOLS)};
  FixedCode distances{Even(lz::DISTANCE_SYMBOLS)};
};

// The test names the symbols and extra bits; what the output must become it
// states separately (Expect*), from the format's rules rather than from the
// decoder's code.
class LzStreamWriter {
 public:
  static constexpr uint32_t MOST_BLOCK_SYMBOLS = 32767;

  void FilterHeader(uint16_t word) {
    writer_.WriteByte(uint8_t(word));
    writer_.WriteByte(uint8_t(word >> 8));
  }
  // Filter word bit 0x4 and the six bytes of the entry filter.
  void EntryFilterHeader(uint16_t word, uint8_t kind, uint8_t channels, int32_t start) {
    FilterHeader(uint16_t(word | 0x4));
    writer_.WriteByte(kind);
    writer_.WriteByte(channels);
    for (int i = 0; i < 4; ++i) writer_.WriteByte(uint8_t(uint32_t(start) >> (8 * i)));
  }

  void BeginBlock(LzHeaderForm form, uint32_t threshold = 0) {
    form_ = form;
    threshold_ = threshold;
    previous_ = threshold;
    pieces_.clear();
    symbols_ = 0;
  }
  // Main symbols: in the two-table form the table follows the previous
  // symbol as the reader chooses it (A up to the threshold). A block that
  // is full goes on in a new one of the same form.
  void Symbol(uint32_t symbol) {
    if (symbols_ == MOST_BLOCK_SYMBOLS) {
      EndBlock();
      BeginBlock(form_, threshold_);
    }
    const bool tableB = form_ == LzHeaderForm::TWO_TABLES && previous_ > threshold_;
    Put(tableB ? codes_.mainB : codes_.mainA, symbol);
    previous_ = symbol;
    ++symbols_;
  }
  void Literal(uint8_t byte) {
    Symbol(byte);
    expected_.push_back(byte);
  }
  void Literals(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) Literal(byte);
  }
  void LengthSymbol(uint32_t symbol) { Put(codes_.lengths, symbol); }
  void DistanceSlot(uint32_t slot) { Put(codes_.distances, slot); }
  void Bits(uint32_t value, uint32_t n) { pieces_.emplace_back(value, n); }
  // The header with the symbol count, the tables in the block's form, then
  // the symbols. A count other than the symbols written is for bad cases.
  void EndBlock() { EndBlockWithCount(symbols_); }
  void EndBlockWithCount(uint32_t count);

  // The bytes go through the block's delta filter encoder, then the coder.
  void RangeBlock(const std::vector<uint8_t>& bytes, uint32_t coderChannels = 1, uint32_t wordFlag = 0,
                  uint32_t initialKind = 0, uint32_t filterChannels = 1);

  // The output the stream must give grows with each literal, and with a
  // copy of length bytes from distance back, byte by byte, for each match.
  void ExpectCopy(uint32_t length, uint32_t distance) {
    for (uint32_t i = 0; i < length; ++i) expected_.push_back(expected_[expected_.size() - distance]);
  }
  std::vector<uint8_t>& Expected() { return expected_; }

  BitWriter& Raw() { return writer_; }
  std::vector<uint8_t> Finish() { return writer_.Finish(); }

 private:
  void Put(const FixedCode& code, uint32_t symbol) { pieces_.push_back(code.codes[symbol]); }
  void WriteTables();

  LzFixedCodes codes_;
  BitWriter writer_;
  LzHeaderForm form_ = LzHeaderForm::DELTA;
  uint32_t threshold_ = 0;
  uint32_t previous_ = 0;
  uint32_t symbols_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> pieces_;  // value, bits
  std::vector<uint8_t> expected_;
};

inline void LzStreamWriter::WriteTables() {
  if (form_ == LzHeaderForm::TWO_TABLES) {
    PrecodedLengths precoded;
    precoded.Add(codes_.mainA.lengths);
    precoded.Add(codes_.mainB.lengths);
    precoded.WritePrecode(writer_);
    precoded.WriteTable(writer_, 0);
    precoded.WriteTable(writer_, 1);
    WriteDeltaLengths(writer_, codes_.lengths.lengths);
    WriteDeltaLengths(writer_, codes_.distances.lengths);
  } else if (form_ == LzHeaderForm::PRECODED) {
    PrecodedLengths precoded;
    precoded.Add(codes_.mainA.lengths);
    precoded.Add(codes_.lengths.lengths);
    precoded.Add(codes_.distances.lengths);
    precoded.WritePrecode(writer_);
    for (size_t table = 0; table < 3; ++table) precoded.WriteTable(writer_, table);
  } else {
    WriteDeltaLengths(writer_, codes_.mainA.lengths);
    WriteDeltaLengths(writer_, codes_.lengths.lengths);
    WriteDeltaLengths(writer_, codes_.distances.lengths);
  }
}

inline void LzStreamWriter::EndBlockWithCount(uint32_t count) {
  writer_.WriteFlag(false);
  writer_.WriteBits(count, 15);
  writer_.WriteFlag(form_ == LzHeaderForm::TWO_TABLES);
  if (form_ == LzHeaderForm::TWO_TABLES) {
    writer_.WriteBits(threshold_, 9);
  } else {
    writer_.WriteFlag(form_ == LzHeaderForm::DELTA);
  }
  WriteTables();
  for (const auto& piece : pieces_) writer_.WriteBits(piece.first, piece.second);
  pieces_.clear();
  symbols_ = 0;
}

inline void LzStreamWriter::RangeBlock(const std::vector<uint8_t>& bytes, uint32_t coderChannels,
                                       uint32_t wordFlag, uint32_t initialKind, uint32_t filterChannels) {
  writer_.WriteFlag(true);
  writer_.WriteBits(wordFlag, 1);
  writer_.WriteBits(initialKind, 3);
  writer_.WriteBits(filterChannels - 1, 2);
  writer_.WriteBits(coderChannels - 1, 2);
  writer_.WriteBits(uint32_t(bytes.size()), 15);
  std::vector<uint8_t> coded = bytes;
  DeltaFilter filter;
  filter.Reset(initialKind, wordFlag, filterChannels);
  filter.Encode(coded.data(), uint32_t(coded.size()));
  EncodeRangeBlock(writer_, coded.data(), uint32_t(coded.size()), coderChannels);
  expected_.insert(expected_.end(), bytes.begin(), bytes.end());
}

// The slot and extra bits of a distance (1-based) in a window's slot table.
inline void WriteSlotDistance(LzStreamWriter& writer, uint32_t distance, uint32_t dictionarySize) {
  lz::DistanceSlots slots;
  lz::BuildDistanceSlots(dictionarySize, &slots);
  uint32_t slot = slots.count - 1;
  while (slots.base[slot] > distance - 1) --slot;
  writer.DistanceSlot(slot);
  writer.Bits(distance - 1 - slots.base[slot], slots.extraBits[slot]);
}

// A match with an explicit distance: a length class (4 to 259, one more from
// distance 262,144) or the long escape (257 on), and the output it makes.
inline void WriteMatch(LzStreamWriter& writer, uint32_t length, uint32_t distance, uint32_t dictionarySize) {
  const uint32_t classLength = length - 4 - (distance >= lz::SECOND_LONGER_DISTANCE ? 1 : 0);
  if (classLength < 256) {
    uint32_t lengthClass = lz::LENGTH_CLASSES - 1;
    while (lz::LENGTH_BASE[lengthClass] > classLength) --lengthClass;
    writer.Symbol(lz::SYMBOL_FIRST_CLASS + lengthClass);
    writer.Bits(classLength - lz::LENGTH_BASE[lengthClass], lz::LENGTH_EXTRA_BITS[lengthClass]);
  } else {
    writer.Symbol(lz::SYMBOL_LONG_LENGTH);
    writer.Bits(length - lz::LONG_LENGTH_BASE, lz::LONG_LENGTH_BITS);
  }
  WriteSlotDistance(writer, distance, dictionarySize);
  writer.ExpectCopy(length, distance);
}

// Incompressible bytes in range-coded blocks (they never cross the window's
// end when the window is a multiple of the block size).
inline void RangeCodedFill(LzStreamWriter& writer, size_t size, uint32_t seed, uint32_t blockSize = 16384) {
  const std::vector<uint8_t> bytes = testing_bytes::RandomBytes(size, seed);
  for (size_t at = 0; at < size; at += blockSize) {
    const size_t n = size - at < blockSize ? size - at : blockSize;
    writer.RangeBlock(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + n));
  }
}

// A large fill at little cost: random bytes for one period, then long
// matches that repeat them. With a prime period no power-of-two distance
// lands on a repetition.
inline void PeriodicFill(LzStreamWriter& writer, size_t size, uint32_t dictionarySize, uint32_t seed) {
  constexpr uint32_t kPeriod = 65521;
  constexpr uint32_t kLongest = lz::LONG_LENGTH_BASE + (1u << lz::LONG_LENGTH_BITS) - 1;
  RangeCodedFill(writer, kPeriod, seed);
  writer.BeginBlock(LzHeaderForm::DELTA);
  for (size_t left = size - kPeriod; left != 0;) {
    const uint32_t length = uint32_t(left < kLongest ? left : kLongest);
    if (length < 4) {
      writer.Literal(writer.Expected()[writer.Expected().size() - kPeriod]);
      --left;
      continue;
    }
    WriteMatch(writer, length, kPeriod, dictionarySize);
    left -= length;
  }
  writer.EndBlock();
}

// One entry of a run: its stream, and what the entry record says.
struct LzEntry {
  std::vector<uint8_t> packed;
  uint32_t dictionaryCode = 0;  // window 2^(code + 15) bytes
  bool solid = false;
  uint32_t filterHeaderFlag = 0;
  uint64_t unpackedSize = 0;
  uint32_t crc = 0xFFFFFFFF;

  UnpackEntry Record() const {
    const uint32_t flags = dictionaryCode << 8 | (solid ? 0x4u : 0u);
    return UnpackEntry{11, 3, flags, filterHeaderFlag, 0, crc, packed.size(), unpackedSize};
  }
};

// An entry whose size and CRC are those of the output expected.
inline LzEntry EntryFor(LzStreamWriter& writer, const std::vector<uint8_t>& expected, uint32_t dictionaryCode,
                        bool solid = false, uint32_t filterHeaderFlag = 0) {
  return LzEntry{writer.Finish(), dictionaryCode, solid, filterHeaderFlag, expected.size(),
                 CrcOf(expected, expected.size())};
}

struct LzOutcome {
  int32_t result;
  std::vector<uint8_t> output;
};

// Decodes the entries one after the other in one run, from one archive file,
// each into an output file of its own. The result code starts at 0 for each.
inline std::vector<LzOutcome> DecodeLzRun(UnpackHarness& harness, const std::vector<LzEntry>& entries) {
  std::vector<uint8_t> file;
  for (const LzEntry& entry : entries) file.insert(file.end(), entry.packed.begin(), entry.packed.end());
  harness.OpenArchive(file);
  std::vector<LzOutcome> outcomes;
  for (const LzEntry& entry : entries) {
    harness.host.resultCode = 0;
    harness.OpenOutput();
    const int32_t result = harness.Decode(entry.Record());
    outcomes.push_back({result, harness.Output()});
  }
  return outcomes;
}

}  // namespace vzn::testing
