#include "unpack/lz_decoder.h"

#include <cstdlib>
#include <cstring>

#include "unpack/unpacker.h"

namespace vzn {
namespace {

constexpr uint32_t kPrecodeBits = 7;
constexpr uint32_t kTableBits = 15;
constexpr uint32_t kProgressReports = 100;
constexpr uint32_t kShortestProgressInterval = 32768;
// A literal or a match always makes the entry's remaining size shrink; only
// an empty range-coded block and a repeat of length 0 do not. A stream that
// the reader cycles through after its end could repeat them for ever, so an
// entry gets this many and then counts as damaged.
constexpr uint32_t kMostIdleSteps = 1 << 16;
constexpr uint32_t kWordBytes = 8;

// Reports at most about a hundred times per entry, and never more often than
// every 32,768 bytes.
uint64_t ProgressInterval(int64_t unpackedSize) {
  const uint32_t interval = uint32_t(uint64_t(unpackedSize)) / kProgressReports;
  return interval < kShortestProgressInterval ? kShortestProgressInterval : interval;
}

void CopyWords(uint8_t* to, const uint8_t* from, uint32_t length) {
  for (; length >= kWordBytes; length -= kWordBytes, to += kWordBytes, from += kWordBytes) {
    uint64_t word;
    std::memcpy(&word, from, kWordBytes);
    std::memcpy(to, &word, kWordBytes);
  }
  while (length--) *to++ = *from++;
}

// A match inside the window, with the result of a byte-by-byte copy. Word
// copies give the same bytes whenever every byte they load was written
// before: the source lies at least a word behind, or anywhere ahead. A source
// closer behind repeats its pattern; once one stride of whole patterns (a
// word or more) is out, the copy can read a stride back instead.
inline void CopyWithinWindow(uint8_t* to, const uint8_t* from, uint32_t length) {
  if (from < to && uint32_t(to - from) < kWordBytes) {
    const uint32_t pattern = uint32_t(to - from);
    const uint32_t stride = (kWordBytes + pattern - 1) / pattern * pattern;
    if (length <= stride) {
      for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
      return;
    }
    for (uint32_t i = 0; i < stride; ++i) to[i] = from[i];
    from = to;
    to += stride;
    length -= stride;
  }
  CopyWords(to, from, length);
}

uint32_t ReadLengthClass(BitReader& reader, uint32_t lengthClass) {
  return lz::LENGTH_BASE[lengthClass] + reader.ReadBits(lz::LENGTH_EXTRA_BITS[lengthClass]);
}

uint32_t ReadLongLength(BitReader& reader) {
  return reader.ReadBits(lz::LONG_LENGTH_BITS) + lz::LONG_LENGTH_BASE;
}

}  // namespace

LzDecoder::LzDecoder(Unpacker& unpacker)
    : unpacker_(unpacker), reader_(unpacker.Bits()), rangeDecoder_(unpacker.Bits()) {}

LzDecoder::~LzDecoder() {
  std::free(window_);
  std::free(output_);
}

// The window starts zeroed, so that nothing uninitialised can ever leave it.
bool LzDecoder::Create() {
  window_ = static_cast<uint8_t*>(std::calloc(WINDOW_CAPACITY, 1));
  output_ = static_cast<uint8_t*>(std::malloc(WINDOW_CAPACITY));
  return window_ && output_ && precode_.Create(lz::PRECODE_SYMBOLS, kPrecodeBits) &&
         mainA_.Create(lz::MAIN_SYMBOLS, kTableBits) && mainB_.Create(lz::MAIN_SYMBOLS, kTableBits) &&
         lengths_.Create(lz::LENGTH_SYMBOLS, kTableBits) &&
         distances_.Create(lz::DISTANCE_SYMBOLS, kTableBits);
}

void LzDecoder::Run(uint32_t filterHeaderFlag, bool solid, uint32_t dictionarySize) {
  reader_.Start();
  if (!solid) ForgetWindow();
  // A solid entry with a smaller window than the entry before it may find
  // the positions beyond its window's end, which the format gives no meaning.
  if (position_ >= dictionarySize || flushed_ > dictionarySize) {
    return unpacker_.Fail(UNPACK_RESULT_BAD_DATA);
  }
  dictionarySize_ = dictionarySize;
  lz::BuildDistanceSlots(dictionarySize, &slots_);
  blockSymbolsLeft_ = 0;
  idleSteps_ = 0;
  entryFilterActive_ = false;
  if (filterHeaderFlag != 0) ReadFilterHeader();
  DecodeBlocks();
}

// The window content stays: a match that would reach it is refused, since
// it lies before the first byte of the new run.
void LzDecoder::ForgetWindow() {
  position_ = 0;
  flushed_ = 0;
  matchCounter_ = 0;
  lastLength_ = 0;
  lastDistance_ = 0;
  std::memset(history_, 0, sizeof history_);
  filled_ = 0;
}

// Progress and block headers come between batches of symbols; a batch ends
// where the next of them is due, so the symbol loop tests neither.
void LzDecoder::DecodeBlocks() {
  const int64_t unpackedSize = unpacker_.Stream().unpackedSize;
  const uint64_t interval = ProgressInterval(unpackedSize);
  int64_t remaining = unpackedSize;
  uint64_t decoded = 0;
  uint64_t reported = 0;
  while (remaining > 0 && unpacker_.ResultCode() == 0) {
    if (decoded - reported >= interval) {
      unpacker_.CountOutput(uint32_t(decoded - reported));
      reported = decoded;
    }
    if (blockSymbolsLeft_ == 0) {
      uint32_t rangeBytes = 0;
      const Block block = ReadBlockHeader(&rangeBytes);
      if (block == Block::FAILED) {
        unpacker_.Fail(UNPACK_RESULT_BAD_DATA);
        break;
      }
      if (block == Block::RANGE_CODED) {
        AdvanceOverRangeBlock(rangeBytes);
        remaining -= rangeBytes;
        decoded += rangeBytes;
        continue;
      }
    }
    const uint64_t untilReport = reported + interval - decoded;
    const uint64_t produced =
        DecodeSymbols(uint64_t(remaining) < untilReport ? uint64_t(remaining) : untilReport);
    remaining -= int64_t(produced);
    decoded += produced;
  }
  FlushWindow();
  unpacker_.CountOutput(uint32_t(decoded - reported));
}

// The block's bytes are in the window already; it never runs past the end.
void LzDecoder::AdvanceOverRangeBlock(uint32_t n) {
  position_ += n;
  CountFilled(n);
  if (position_ >= dictionarySize_) FlushWindow();
  position_ &= dictionarySize_ - 1;
}

// Lengths and distances come from the packed stream: symbol 309 and distance
// slots beyond the window's table have no meaning and fail. This and the two
// below run once per match inside the symbol loop, hence inline.
inline bool LzDecoder::DecodeMatch(uint32_t symbol, uint32_t* length, uint32_t* distance) {
  BitReader& reader = reader_;
  if (symbol == lz::SYMBOL_REPEAT_LAST) {
    *length = lastLength_;
    *distance = lastDistance_;
    return true;
  }
  if (symbol < lz::SYMBOL_FIRST_SHORT2) {
    const uint32_t d = history_[(matchCounter_ - symbol) & 3];
    const uint32_t lengthSymbol = lengths_.Decode(reader);
    uint32_t l;
    if (lengthSymbol == lz::LENGTH_SYMBOL_LONG) {
      l = ReadLongLength(reader);
    } else {
      l = ReadLengthClass(reader, lengthSymbol) + 2 + (d >= lz::FIRST_LONGER_DISTANCE) +
          (d >= lz::SECOND_LONGER_DISTANCE);
    }
    *length = lastLength_ = l;
    *distance = lastDistance_ = d;
    return true;
  }
  if (symbol < lz::SYMBOL_FIRST_SHORT3) {
    const uint32_t index = symbol - lz::SYMBOL_FIRST_SHORT2;
    *length = 2;
    *distance = lz::SHORT2_BASE[index] + reader.ReadBits(lz::SHORT2_EXTRA_BITS[index]) + 1;
    return true;
  }
  if (symbol < lz::SYMBOL_FIRST_CLASS) {
    const uint32_t index = symbol - lz::SYMBOL_FIRST_SHORT3;
    *length = 3;
    *distance = lz::SHORT3_BASE[index] + reader.ReadBits(lz::SHORT3_EXTRA_BITS[index]) + 1;
    return true;
  }
  if (symbol < lz::SYMBOL_LONG_LENGTH) {
    const uint32_t l = ReadLengthClass(reader, symbol - lz::SYMBOL_FIRST_CLASS) + 4;
    if (!ReadSlotDistance(distance)) return false;
    *length = l + (*distance >= lz::SECOND_LONGER_DISTANCE);
    return true;
  }
  if (symbol == lz::SYMBOL_LONG_LENGTH) {
    *length = ReadLongLength(reader);
    return ReadSlotDistance(distance);
  }
  return false;
}

inline bool LzDecoder::ReadSlotDistance(uint32_t* distance) {
  const uint32_t slot = distances_.Decode(reader_);
  if (slot >= slots_.count) return false;
  *distance = slots_.base[slot] + reader_.ReadBits(slots_.extraBits[slot]) + 1;
  return true;
}

// A match may only read bytes decoded since the window was started afresh:
// what lies before them is not defined by the format. The byte furthest back
// is read first, the window wraps with the mask, and a distance of 0 reads
// the byte a whole window back.
inline bool LzDecoder::MatchAllowed(uint32_t length, uint32_t distance, uint64_t produced) {
  if (length == 0) return CountIdleStep();
  return ((distance - 1) & (dictionarySize_ - 1)) < filled_ + produced;
}

// Decodes symbols of the current block until it ends or budget bytes are
// out (the last match may overshoot), or the data turns out invalid.
uint64_t LzDecoder::DecodeSymbols(uint64_t budget) {
  BitReader& reader = reader_;
  uint8_t* const window = window_;
  const uint32_t size = dictionarySize_;
  const uint32_t mask = size - 1;
  const uint32_t threshold = threshold_;
  uint32_t position = position_;
  uint32_t previous = previousSymbol_;
  uint32_t left = blockSymbolsLeft_;
  uint64_t produced = 0;
  while (left != 0 && produced < budget) {
    const uint32_t symbol = (previous > threshold ? mainB_ : mainA_).Decode(reader);
    previous = symbol;
    --left;
    if (symbol < lz::SYMBOL_REPEAT_LAST) {
      window[position] = uint8_t(symbol);
      ++produced;
      if (++position == size) {
        if (!WrapWindow()) budget = 0;
        position = 0;
      }
      continue;
    }
    uint32_t length, distance;
    if (!DecodeMatch(symbol, &length, &distance) || !MatchAllowed(length, distance, produced)) {
      unpacker_.Fail(UNPACK_RESULT_BAD_DATA);
      break;
    }
    // Every match goes into the history, repeats of either kind included.
    history_[matchCounter_ & 3] = distance;
    ++matchCounter_;
    const uint32_t source = (position - distance) & mask;
    if (position + length < size && source + length <= size) {
      CopyWithinWindow(window + position, window + source, length);
      position += length;
    } else {
      position = CopyAcrossWindowEnd(position, length, distance);
      if (unpacker_.ResultCode() != 0) budget = 0;
    }
    produced += length;
  }
  position_ = position;
  previousSymbol_ = previous;
  blockSymbolsLeft_ = left;
  CountFilled(produced);
  return produced;
}

// The byte-by-byte copy, for matches that reach the window's end or whose
// source wraps around it.
uint32_t LzDecoder::CopyAcrossWindowEnd(uint32_t position, uint32_t length, uint32_t distance) {
  const uint32_t mask = dictionarySize_ - 1;
  for (; length != 0; --length) {
    window_[position] = window_[(position - distance) & mask];
    if (++position == dictionarySize_) {
      WrapWindow();
      position = 0;
    }
  }
  return position;
}

// The position has reached the window's end: flush, and go on from its start.
// False when the flush failed.
bool LzDecoder::WrapWindow() {
  position_ = dictionarySize_;
  FlushWindow();
  position_ = 0;
  return unpacker_.ResultCode() == 0;
}

void LzDecoder::CountFilled(uint64_t bytes) {
  const uint64_t filled = filled_ + bytes;
  filled_ = filled < WINDOW_CAPACITY ? uint32_t(filled) : WINDOW_CAPACITY;
}

bool LzDecoder::CountIdleStep() { return ++idleSteps_ <= kMostIdleSteps; }

}  // namespace vzn
