#pragma once
// The decoder of methods 1 to 4: LZ77 over a window of up to 4 MiB, with
// prefix-coded and range-coded blocks, output chunks through the entry's
// delta filter and x86 call filter. Its window and match history outlive an
// entry, so that a solid entry can refer to the entries before it.
#include <cstdint>

#include "unpack/delta_filter.h"
#include "unpack/huffman_table.h"
#include "unpack/lz_symbols.h"
#include "unpack/lz_table_entries.h"
#include "unpack/range_decoder.h"

namespace vzn {

class Unpacker;

class LzDecoder {
 public:
  static constexpr uint32_t WINDOW_CAPACITY = 4u << 20;

  // Only within a run: the decoder keeps the run's bit reader.
  explicit LzDecoder(Unpacker& unpacker);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window, the output buffer and the tables; false when
  // memory is short.
  bool Create();
  // Decodes the current entry from the run's bit reader, which the unpack
  // step has started; dictionarySize is a power of two.
  void Run(uint32_t filterHeaderFlag, bool solid, uint32_t dictionarySize);

 private:
  enum class Block { FAILED, PREFIX_CODED, RANGE_CODED };
  // A single-table block: no previous symbol lies above it.
  static constexpr uint32_t NO_SECOND_TABLE = 0xFFFFFFFF;

  void ForgetWindow();
  void DecodeBlocks();
  void AdvanceOverRangeBlock(uint32_t n);
  uint64_t DecodeSymbols(uint64_t budget);
  uint64_t EndBatch(uint32_t position, uint32_t nextInB, uint32_t left, uint64_t produced);
  bool DecodeMatch(uint32_t entry, uint64_t& bits, uint32_t& used, uint32_t* length, uint32_t* distance);
  bool ReadSlotDistance(uint64_t& bits, uint32_t& used, uint32_t* distance);
  bool MatchAllowed(uint32_t length, uint32_t distance, uint64_t produced);
  uint32_t CopyAcrossWindowEnd(uint32_t position, uint32_t length, uint32_t distance);
  void WrapWindow();
  void CountFilled(uint64_t bytes);
  bool CountIdleStep();

  // Block headers.
  Block ReadBlockHeader(uint32_t* rangeBytes);
  bool ReadRangeBlock(uint32_t* rangeBytes);
  bool ReadPrefixTables();

  // The way out of the window.
  void ReadFilterHeader();
  void FlushWindow();
  uint32_t EmitWindowBytes(uint32_t start, uint32_t count, int64_t* allowed);
  void EmitChunk(const uint8_t* bytes, uint32_t count);
  void ApplyEntryFilter(uint8_t* bytes, uint32_t count);

  Unpacker& unpacker_;
  BitReader& reader_;
  DeltaFilter blockFilter_;
  DeltaFilter entryFilter_;
  RangeDecoder rangeDecoder_;
  lz::DistanceSlots slots_ = {};
  HuffmanTable precode_;
  HuffmanTable mainA_;
  HuffmanTable mainB_;
  HuffmanTable lengths_;
  HuffmanTable distances_;
  // What the tables' lookups hold for each symbol.
  uint32_t mainEntries_[lz::MAIN_SYMBOLS] = {};
  uint32_t lengthEntries_[lz::LENGTH_SYMBOLS] = {};
  uint32_t distanceEntries_[lz::DISTANCE_SYMBOLS] = {};

  // Carried from entry to entry in a solid run.
  uint32_t lastLength_ = 0;
  uint32_t lastDistance_ = 0;
  uint32_t history_[4] = {};
  uint32_t matchCounter_ = 0;
  uint32_t position_ = 0;
  uint32_t flushed_ = 0;
  // Bytes decoded since the window was last started afresh, up to the
  // capacity: a match must not reach further back.
  uint32_t filled_ = 0;

  // The current block.
  uint32_t blockSymbolsLeft_ = 0;
  uint32_t threshold_ = 0;       // previous symbols above it choose table B
  uint32_t nextInB_ = 0;         // the previous symbol lay above it

  uint32_t dictionarySize_ = 0;
  uint32_t idleSteps_ = 0;        // steps of the entry that produced nothing
  uint8_t* window_ = nullptr;
  uint8_t* output_ = nullptr;     // where a chunk is filtered before it is written

  // The entry filter of the current entry.
  bool entryFilterActive_ = false;
  bool beforeStart_ = false;
  int32_t startOffset_ = 0;
  int64_t bytesSeen_ = 0;
};

}  // namespace vzn
