#include "unpack/bit_reader.h"

#include <cstring>

#include "unpack/unpacker.h"

namespace vzn {

// A short read leaves the words beyond it as they were; the entry's CRC then
// shows the damage.
void BitReader::Start() {
  source_.ReadPacked(reinterpret_cast<uint8_t*>(words_), FILL_BYTES);
  wordIndex_ = 0;
  bitOffset_ = 0;
  LoadWindow();
}

void BitReader::Refill() {
  std::memcpy(words_, words_ + REFILL_INDEX, KEPT_WORDS * sizeof words_[0]);
  source_.ReadPacked(reinterpret_cast<uint8_t*>(words_ + KEPT_WORDS), REFILL_BYTES);
  wordIndex_ -= REFILL_INDEX;
}

}  // namespace vzn
