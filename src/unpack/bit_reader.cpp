#include "unpack/bit_reader.h"

#include <cstring>

namespace vzn {

// A short read leaves the words beyond it as they were; the entry's CRC then
// shows the damage.
void BitReader::Start(PackedSource& source, UnpackStream& stream) {
  source_ = &source;
  stream_ = &stream;
  source.ReadPacked(stream, reinterpret_cast<uint8_t*>(words_), FILL_BYTES);
  emptyRefills_ = 0;
  cursor_.index_ = 0;
  cursor_.offset_ = 0;
  cursor_.pair_ = uint64_t(Word(0)) << 32 | Word(1);
  cursor_.upcoming_ = cursor_.pair_;
}

void BitReader::Refill() {
  std::memcpy(words_, words_ + REFILL_INDEX, KEPT_WORDS * sizeof words_[0]);
  if (source_->ReadPacked(*stream_, reinterpret_cast<uint8_t*>(words_ + KEPT_WORDS), REFILL_BYTES) <= 0) {
    ++emptyRefills_;
  }
}

}  // namespace vzn
