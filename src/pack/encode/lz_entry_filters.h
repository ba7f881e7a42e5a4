#pragma once
// The forward filters of an entry: the x86 call filter and the entry delta
// filter, applied chunk by chunk so that the reader, which undoes them on
// each chunk it emits, gets the entry back. Chunks end where the reader's
// window ends (run positions that are multiples of the dictionary size)
// and at the entry's end.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pack/encode/bit_writer.h"
#include "pack/encode/lz_encoder.h"
#include "unpack/delta_filter.h"

namespace vzn::lz {

// Calls visit(offset, length) for each chunk of `count` bytes that start at
// this run position.
void ForEachChunk(uint64_t runPosition, size_t count, uint32_t dictionarySize,
                  const std::function<void(size_t offset, size_t length)>& visit);

// Whether every call operand of the entry has a stored form (EncodeCalls
// succeeds on every chunk), learnt from the entry's bytes as they come, so
// that an entry need not be held whole to be checked.
class CallFilterCheck {
 public:
  CallFilterCheck(uint64_t runPosition, uint64_t entrySize, uint32_t dictionarySize);
  // The entry's next bytes.
  void Add(const uint8_t* data, size_t count);
  // Once every byte is added.
  bool Fits() const { return fits_; }

 private:
  uint64_t chunkStart_;  // run position of the chunk being gathered
  const uint64_t entryEnd_;
  const uint32_t entrySize_;  // as the reader's call filter counts it
  const uint32_t dictionarySize_;
  std::vector<uint8_t> chunk_;
  uint32_t position_ = 0;
  bool fits_ = true;
};

bool CallFilterFits(const uint8_t* data, size_t size, uint64_t runPosition, uint32_t dictionarySize);

class EntryFilters {
 public:
  EntryFilters(bool callFilter, const std::optional<EntryFilterSettings>& entryFilter, uint64_t entrySize);

  bool Any() const { return call_ || entry_; }
  // The filter header: the filter word (low byte first), then for the entry
  // filter its kind, channels and start offset.
  void WriteHeader(BitWriter& writer) const;
  // Filters the entry's next bytes in place; they end at a chunk's end.
  void Apply(uint8_t* bytes, size_t count, uint64_t runPosition, uint32_t dictionarySize);

 private:
  void ApplyEntryFilter(uint8_t* bytes, uint32_t count);

  bool call_;
  uint32_t callPosition_ = 0;
  uint32_t callSize_;
  bool entry_;
  uint8_t kind_ = 0;
  uint8_t channels_ = 1;
  int32_t start_ = 0;
  bool beforeStart_ = true;
  int64_t seen_ = 0;
  std::unique_ptr<DeltaFilter> filter_;
};

}  // namespace vzn::lz
