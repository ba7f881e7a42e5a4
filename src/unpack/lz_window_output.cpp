#include <cstring>

#include "unpack/call_filter.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

constexpr uint32_t kFilterWordCalls = 0x2;
constexpr uint32_t kFilterWordEntryFilter = 0x4;
constexpr uint32_t kStartOffsetBytes = 4;

}  // namespace

// The filter header comes from the packed stream; a kind or channel count
// that the delta filter does not know makes it pass the bytes unchanged.
void LzDecoder::ReadFilterHeader() {
  UnpackStream& stream = unpacker_.Stream();
  const uint32_t low = reader_.ReadByte();
  stream.filterWord = low | uint32_t(reader_.ReadByte()) << 8;
  if ((stream.filterWord & kFilterWordEntryFilter) == 0) return;
  const uint32_t kind = reader_.ReadByte();
  const uint32_t channels = reader_.ReadByte();
  uint32_t startOffset = 0;
  for (uint32_t i = 0; i < kStartOffsetBytes; ++i) startOffset |= uint32_t(reader_.ReadByte()) << (8 * i);
  entryFilterActive_ = true;
  beforeStart_ = true;
  startOffset_ = int32_t(startOffset);
  bytesSeen_ = 0;
  entryFilter_.Reset(0, kind, channels);
}

// The chunk boundaries decide what the filters see, so they fall exactly at
// the window's end, where an entry starts and where it ends. Bytes decoded
// beyond the entry's size (a last match that overshoots) are not emitted.
void LzDecoder::FlushWindow() {
  int64_t allowed = unpacker_.Stream().outputLeft;
  if (allowed < 1) return;
  uint32_t emitted = 0;
  if (position_ == dictionarySize_ && flushed_ == dictionarySize_) {
    emitted = EmitWindowBytes(0, dictionarySize_, &allowed);
    flushed_ = 0;
  } else if (position_ < flushed_) {
    emitted = EmitWindowBytes(flushed_, dictionarySize_ - flushed_, &allowed);
    emitted += EmitWindowBytes(0, position_, &allowed);
    flushed_ = position_;
  } else {
    emitted = EmitWindowBytes(flushed_, position_ - flushed_, &allowed);
    flushed_ = position_;
  }
  unpacker_.Stream().outputLeft -= emitted;
}

// An empty chunk would change nothing.
uint32_t LzDecoder::EmitWindowBytes(uint32_t start, uint32_t count, int64_t* allowed) {
  if (int64_t(count) > *allowed) count = uint32_t(*allowed);
  if (count == 0) return 0;
  EmitChunk(window_ + start, count);
  *allowed -= count;
  return count;
}

// The window keeps the bytes as decoded; a chunk is filtered in the output
// buffer, and written from the window when no filter is on.
void LzDecoder::EmitChunk(const uint8_t* bytes, uint32_t count) {
  UnpackStream& stream = unpacker_.Stream();
  const bool calls = (stream.filterWord & kFilterWordCalls) != 0;
  if (entryFilterActive_ || calls) {
    std::memcpy(output_, bytes, count);
    ApplyEntryFilter(output_, count);
    if (calls) DecodeCalls(output_, count, &stream.callFilterPosition, stream.callFilterSize);
    bytes = output_;
  }
  // A chunk that was not written completely stays out of the CRC.
  if (unpacker_.WriteChunk(bytes, count)) unpacker_.UpdateCrc(bytes, count);
}

// The filter starts at a byte offset of the entry, which may fall inside a
// chunk. A negative offset (the header comes from the packed stream) starts
// it at the first byte.
void LzDecoder::ApplyEntryFilter(uint8_t* bytes, uint32_t count) {
  if (!entryFilterActive_) return;
  if (!beforeStart_) return entryFilter_.Apply(bytes, count);
  const int64_t skipped = int64_t(startOffset_) - bytesSeen_;
  if (skipped >= int64_t(count)) {
    bytesSeen_ += count;
    return;
  }
  beforeStart_ = false;
  const uint32_t from = skipped > 0 ? uint32_t(skipped) : 0;
  entryFilter_.Apply(bytes + from, count - from);
}

}  // namespace vzn
