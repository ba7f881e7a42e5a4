#pragma once
// The encoder of methods 1 to 4: LZ77 with prefix-coded blocks (three forms
// of block header), range-coded blocks with a delta filter for data that
// suits them, the x86 call filter and the entry delta filter, and solid runs
// in which each entry continues the window of the entries before it.
//
// A run's bytes are cut into pieces at fixed run positions; each piece is
// parsed on its own (on a worker pool's threads when one is given), with the
// window before it in its match finder, and the tokens are written in order
// on the caller's thread. The output depends on the input and the settings
// alone, never on the number of threads.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vzn {

class WorkerPool;
namespace lz {
class CallFilterCheck;
}

// The default piece: larger ones lose less at their starts (window indexed
// again, prices guessed), smaller ones share a run among more threads.
constexpr size_t LZ_PIECE_BYTES = size_t{4} << 20;

struct LzSettings {
  uint32_t dictionaryCode = 7;  // window 2^(code + 15) bytes: 0 (32 KiB) to 7 (4 MiB)
  int level = 6;                // 1 fastest to 9 smallest
  // Forcing, so that every reader path can be reached on purpose.
  enum class HeaderForm { Auto, TwoTables, Precoded, DeltaLengths };
  HeaderForm headerForm = HeaderForm::Auto;
  enum class Blocks { Auto, PrefixOnly, RangeOnly };
  Blocks blocks = Blocks::Auto;
  // Pieces start at run positions that are multiples of this (rounded up
  // to a multiple of the window).
  size_t pieceBytes = LZ_PIECE_BYTES;
};

// The entry delta filter over the output: bytes in 1 to 4 channels or
// 16-bit words, from a byte offset on.
struct EntryFilterSettings {
  uint32_t kind = 0;      // 0 bytes, 1 16-bit words
  uint32_t channels = 1;  // 1 to 4, for bytes
  int32_t start = 0;
};

struct LzEntryRequest {
  bool callFilter = false;  // dropped by the encoder when the entry cannot pass it
  std::optional<EntryFilterSettings> entryFilter;
  bool solid = false;       // continue the window of the entries encoded before
};

struct LzEntryOutput {
  std::vector<uint8_t> packed;
  uint8_t filterHeaderFlag = 0;  // non-zero: the stream opens with a filter header
  bool callFilter = false;       // the call filter was used
  // What the stream holds, for tests and statistics: counts per main symbol
  // (0-309), per header form (two tables, pre-code, delta), range blocks.
  std::vector<uint64_t> symbolCounts;
  uint64_t headerForms[3] = {};
  uint64_t rangeBlocks = 0;
};

class LzEncoder {
 public:
  // pool parses the pieces; without one they are parsed on the calling
  // thread as they come. onProgress gets the bytes parsed, on the calling
  // thread, while it waits and writes.
  explicit LzEncoder(const LzSettings& settings, WorkerPool* pool = nullptr,
                     std::function<void(uint64_t bytes)> onProgress = nullptr);
  ~LzEncoder();
  LzEncoder(const LzEncoder&) = delete;
  LzEncoder& operator=(const LzEncoder&) = delete;

  // Encodes the next entry: Submit, then Take.
  LzEntryOutput Encode(const uint8_t* data, size_t size, const LzEntryRequest& request);

  // Begins the next entry; its bytes are copied. A solid request continues
  // the run of the entries submitted before, its window and the reader's
  // distance history (the reader must see the entry's solid flag);
  // otherwise the entry starts a run of its own.
  void Submit(const uint8_t* data, size_t size, const LzEntryRequest& request);

  // The same in steps, for an entry that is not held whole: Begin, then its
  // size bytes through Append in pieces of any size (copied). The stream is
  // the one that Submit makes of the same bytes. The call filter is used as
  // requested: check first that it fits, with StartCallFilterCheck.
  void Begin(uint64_t size, const LzEntryRequest& request);
  void Append(const uint8_t* data, size_t count);
  // The check of the call filter for an entry of size bytes submitted next.
  lz::CallFilterCheck StartCallFilterCheck(uint64_t size, bool solid) const;
  // The packed bytes of the oldest entry not taken yet that are written
  // since the last call, in whole words; Take gives the rest. So a large
  // entry's stream leaves the encoder as it is written.
  std::vector<uint8_t> TakeWritten();
  // Whether the oldest entry not taken yet is complete; writes what is
  // parsed meanwhile.
  bool Ready();
  // The oldest entry not taken yet, waiting until it is complete.
  LzEntryOutput Take();

  uint32_t DictionarySize() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vzn
