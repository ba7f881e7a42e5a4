/*
 * Turns an entry's bytes into the filtered form that gets packed, and can test beforehand whether
 * the call filter fits. Both the test and the filtering cut the entry at the same window
 * boundaries, counted in run positions, and carry the call position from chunk to chunk, so they
 * see identical chunks. The header is written from the same stored settings that drive the
 * filtering.
 */
#include "pack/encode/lz_entry_filters.h"

#include <algorithm>
#include <vector>

#include "unpack/call_filter.h"

namespace vzn::lz {
namespace {

constexpr uint32_t kCallFilterBit = 0x2;
constexpr uint32_t kEntryFilterBit = 0x4;

}  // namespace

void ForEachChunk(uint64_t runPosition, size_t count, uint32_t dictionarySize,
                  const std::function<void(size_t offset, size_t length)>& visit) {
  size_t offset = 0;
  while (offset < count) {
    // At an exact multiple this is a whole window, not 0, so the loop always advances. With a
    // window of 32768, position 32000 and count 2000, the chunks are 768 and 1232 bytes.
    const uint64_t toWindowEnd = dictionarySize - (runPosition + offset) % dictionarySize;
    const size_t length = size_t(std::min<uint64_t>(count - offset, toWindowEnd));
    visit(offset, length);
    offset += length;
  }
}

CallFilterCheck::CallFilterCheck(uint64_t runPosition, uint64_t entrySize, uint32_t dictionarySize)
    : chunkStart_(runPosition),
      entryEnd_(runPosition + entrySize),
      entrySize_(uint32_t(entrySize)),
      dictionarySize_(dictionarySize) {}

void CallFilterCheck::Add(const uint8_t* data, size_t count) {
  while (count > 0 && fits_) {
    const uint64_t windowEnd = (chunkStart_ / dictionarySize_ + 1) * dictionarySize_;
    const size_t chunkSize = size_t(std::min(windowEnd, entryEnd_) - chunkStart_);
    const size_t taken = std::min(count, chunkSize - chunk_.size());
    chunk_.insert(chunk_.end(), data, data + taken);
    data += taken;
    count -= taken;
    // An unfinished chunk waits for the next call, since EncodeCalls is given whole chunks; it
    // works on this copy, leaving the caller's bytes alone.
    if (chunk_.size() < chunkSize) return;
    fits_ = EncodeCalls(chunk_.data(), uint32_t(chunkSize), &position_, entrySize_);
    chunkStart_ += chunkSize;
    chunk_.clear();
  }
}

bool CallFilterFits(const uint8_t* data, size_t size, uint64_t runPosition, uint32_t dictionarySize) {
  CallFilterCheck check(runPosition, size, dictionarySize);
  check.Add(data, size);
  return check.Fits();
}

EntryFilters::EntryFilters(bool callFilter, const std::optional<EntryFilterSettings>& entryFilter,
                           uint64_t entrySize)
    : call_(callFilter), callSize_(uint32_t(entrySize)), entry_(entryFilter.has_value()) {
  if (!entry_) return;
  // What the header can say is what the reader uses; a start before the
  // entry's first byte has no meaning to it.
  kind_ = uint8_t(entryFilter->kind);
  channels_ = uint8_t(entryFilter->channels);
  start_ = std::max(entryFilter->start, 0);
  filter_ = std::make_unique<DeltaFilter>();
  filter_->Reset(0, kind_, channels_);
}

void EntryFilters::WriteHeader(BitWriter& writer) const {
  const uint32_t word = (call_ ? kCallFilterBit : 0) | (entry_ ? kEntryFilterBit : 0);
  writer.WriteByte(uint8_t(word));
  writer.WriteByte(uint8_t(word >> 8));
  if (!entry_) return;
  writer.WriteByte(kind_);
  writer.WriteByte(channels_);
  for (int shift = 0; shift < 32; shift += 8) writer.WriteByte(uint8_t(uint32_t(start_) >> shift));
}

void EntryFilters::Apply(uint8_t* bytes, size_t count, uint64_t runPosition, uint32_t dictionarySize) {
  if (!Any()) return;
  ForEachChunk(runPosition, count, dictionarySize, [&](size_t offset, size_t length) {
    // The delta filter runs over what the call filter has rewritten, so undoing them takes the
    // reverse order.
    if (call_) EncodeCalls(bytes + offset, uint32_t(length), &callPosition_, callSize_);
    if (entry_) ApplyEntryFilter(bytes + offset, uint32_t(length));
  });
}

void EntryFilters::ApplyEntryFilter(uint8_t* bytes, uint32_t count) {
  if (!beforeStart_) {
    filter_->Encode(bytes, count);
    return;
  }
  // With start 10, 8 bytes seen and 5 more coming, the first 2 stay as they are and 3 are
  // filtered. A chunk ending exactly at the start is only counted.
  if (seen_ + count > start_) {
    beforeStart_ = false;
    const uint32_t from = uint32_t(start_ - seen_);
    filter_->Encode(bytes + from, count - from);
  } else {
    seen_ += count;
  }
}

}  // namespace vzn::lz
