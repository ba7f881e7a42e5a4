#pragma once
// The bit input of every compressed stream: the packed bytes taken as 32-bit
// little-endian words, the bits of each word consumed from bit 31 down.
#include <cstdint>

#include "crypto/byte_order.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class BitReader;
class WideBitCursor;

// The reader's position, small enough for a decoding loop to keep in
// registers. Left in the reader, it would be read back from memory after
// every byte the loop stores (a byte store may alias anything), so a loop
// takes a copy with BitReader::Cursor and gives it back with
// BitReader::Resume before anything else uses the reader. The word of the
// next bit and its successor are held as one 64-bit value, and that value
// shifted past the used bits as another: a skip within a word is one shift
// and touches no memory.
class BitCursor {
 public:
  // The next 32 bits of the stream, the next bit in bit 31.
  uint32_t Window() const { return uint32_t(upcoming_ >> 32); }

  // The next n bits as an unsigned number, 0 <= n <= 32, consumed.
  uint32_t ReadBits(uint32_t n) {
    const uint32_t value = uint32_t((uint64_t(Window()) << n) >> 32);
    Skip(n);
    return value;
  }
  // One bit: the window read as a signed value is negative.
  bool ReadFlag() {
    const bool set = (Window() & 0x80000000u) != 0;
    Skip(1);
    return set;
  }

  // Consumes n bits, 0 <= n <= 32: the word index advances by one at most, so
  // the refill point cannot be stepped over.
  void Skip(uint32_t n) {
    upcoming_ <<= n;
    offset_ += n;
    if (offset_ >= 32) NextWord();
  }

 private:
  friend class BitReader;

  inline void NextWord();

  BitReader* reader_ = nullptr;
  // Buffer words index_ (high half) and index_ + 1 (low half).
  uint64_t pair_ = 0;
  uint64_t upcoming_ = 0;  // pair_ << offset_: the next 33 bits at least
  uint32_t index_ = 0;
  uint32_t offset_ = 0;  // bits of word index_ already used
};

class BitReader {
 public:
  static constexpr uint32_t BUFFER_WORDS = 4096;
  // Words kept at each refill: the window of the last word before the refill
  // point reloads from its successor without a bounds test.
  static constexpr uint32_t KEPT_WORDS = 8;
  static constexpr uint32_t REFILL_INDEX = BUFFER_WORDS - KEPT_WORDS;
  static constexpr uint32_t FILL_BYTES = BUFFER_WORDS * 4;
  static constexpr uint32_t REFILL_BYTES = REFILL_INDEX * 4;
  // Decryption treats the first byte of every read as the start of a block.
  static_assert(FILL_BYTES % 16 == 0 && REFILL_BYTES % 16 == 0, "reads of whole cipher blocks");
  static_assert(FILL_BYTES == 16384 && REFILL_BYTES == 16352, "buffer of the packed stream");

  // The buffer starts zeroed, so that a short stream shows stale words,
  // never uninitialised ones.
  BitReader() { cursor_.reader_ = this; }
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // Fills the buffer from the first byte of the entry's packed data; the
  // refills read from the same source, until the next Start.
  void Start(PackedSource& source, UnpackStream& stream);

  uint32_t Window() const { return cursor_.Window(); }
  uint32_t ReadBits(uint32_t n) { return cursor_.ReadBits(n); }
  bool ReadFlag() { return cursor_.ReadFlag(); }
  // A byte of the stream is an 8-bit value read like any other.
  uint8_t ReadByte() { return uint8_t(ReadBits(8)); }
  void Skip(uint32_t n) { cursor_.Skip(n); }

  // A copy of the position for a decoding loop, and its return.
  BitCursor Cursor() const { return cursor_; }
  void Resume(const BitCursor& cursor) { cursor_ = cursor; }
  inline WideBitCursor WideCursor();
  inline void Resume(const WideBitCursor& cursor);

  // The stream has been read well past the entry's packed data: a second
  // refill found nothing more, so at least a buffer of stale words has been
  // taken for data. (A valid stream may end just after a refill, never a
  // buffer later.) Decoders check it where they read a new block, so that a
  // damaged entry that claims a huge size ends instead of decoding stale
  // words for hours.
  bool Overrun() const { return emptyRefills_ >= 2; }

 private:
  friend class BitCursor;
  friend class WideBitCursor;

  uint32_t Word(uint32_t index) const { return HostToLe32(words_[index]); }
  // A cursor has reached the refill point: the kept words move to the front
  // and the rest of the buffer is read anew (the cursor moves back itself).
  void Refill();

  PackedSource* source_ = nullptr;
  UnpackStream* stream_ = nullptr;
  BitCursor cursor_;
  uint32_t emptyRefills_ = 0;
  uint32_t words_[BUFFER_WORDS] = {};
};

// The reader's position for a loop that looks at 64 bits at a time, as a
// bit count into the buffer: a look loads the three words that hold the next
// 64 bits, with no test, and consuming bits is one addition. The loop calls
// RefillIfDue every few symbols, before anything else reads the stream: the
// reader then refills as a cursor's skip would have, at the same point of
// the stream's reads, since the bits consumed in between are fewer than the
// kept words hold, and those words cover the looks past the refill point.
class WideBitCursor {
 public:
  // The bits a loop may consume between two calls of RefillIfDue: its looks
  // must stay inside the buffer.
  static constexpr uint32_t MOST_BITS_BETWEEN_REFILLS = 128;

  // The next 64 bits of the stream, the next bit in bit 63.
  uint64_t Peek() const {
    const uint32_t index = position_ >> 5;
    const uint32_t offset = position_ & 31;
    const uint64_t pair = uint64_t(reader_->Word(index)) << 32 | reader_->Word(index + 1);
    return pair << offset | (uint64_t(reader_->Word(index + 2)) << offset) >> 32;
  }
  void Consume(uint32_t n) { position_ += n; }
  void RefillIfDue() {
    if (position_ < REFILL_BITS) return;
    reader_->Refill();
    position_ -= REFILL_BITS;
  }

 private:
  friend class BitReader;
  static constexpr uint32_t REFILL_BITS = BitReader::REFILL_INDEX * 32;
  static_assert((REFILL_BITS + MOST_BITS_BETWEEN_REFILLS) / 32 + 2 < BitReader::BUFFER_WORDS,
                "a look past the refill point stays inside the buffer");

  WideBitCursor(BitReader* reader, uint32_t position) : reader_(reader), position_(position) {}

  BitReader* reader_;
  uint32_t position_;
};

// A cursor's position is below the refill point, and so is a wide one's
// when it comes back.
inline WideBitCursor BitReader::WideCursor() { return WideBitCursor(this, cursor_.index_ * 32 + cursor_.offset_); }

inline void BitReader::Resume(const WideBitCursor& wide) {
  cursor_.index_ = wide.position_ >> 5;
  cursor_.offset_ = wide.position_ & 31;
  cursor_.pair_ = uint64_t(Word(cursor_.index_)) << 32 | Word(cursor_.index_ + 1);
  cursor_.upcoming_ = cursor_.pair_ << cursor_.offset_;
}

// The kept words move to the front at a refill, so the pair stays valid.
// The refill takes no reference to the cursor, which can then stay in
// registers.
inline void BitCursor::NextWord() {
  offset_ -= 32;
  ++index_;
  pair_ = pair_ << 32 | reader_->Word(index_ + 1);
  upcoming_ = pair_ << offset_;
  if (index_ == BitReader::REFILL_INDEX) {
    reader_->Refill();
    index_ -= BitReader::REFILL_INDEX;
  }
}

}  // namespace vzn
