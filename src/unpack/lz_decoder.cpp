#include "unpack/lz_decoder.h"

#include <cstdlib>
#include <cstring>

#include "unpack/call_filter.h"
#include "unpack/lz_match_copy.h"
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

constexpr uint32_t kBlockSymbolsBits = 15;
constexpr uint32_t kThresholdBits = 9;
constexpr uint32_t kRangeBytesBits = 15;
constexpr uint32_t kFilterWordCalls = 0x2;
constexpr uint32_t kFilterWordEntryFilter = 0x4;
constexpr uint32_t kStartOffsetBytes = 4;

// Reports at most about a hundred times per entry, and never more often than
// every 32,768 bytes.
uint64_t ProgressInterval(int64_t unpackedSize) {
  const uint32_t interval = uint32_t(uint64_t(unpackedSize)) / kProgressReports;
  return interval < kShortestProgressInterval ? kShortestProgressInterval : interval;
}

// The extra bits of a table entry's symbol follow its code: both leave bits
// (the next bits of the stream, the next at the top) and are counted in
// used, and the extra bits come back.
inline uint32_t TakeExtraBits(uint32_t entry, uint64_t& bits, uint32_t& used) {
  const uint32_t code = lz::EntryCodeLength(entry);
  const uint32_t extraBits = lz::EntryExtraBits(entry);
  const uint64_t afterCode = bits << code;
  // Two shifts, so that no extra bits shift by 64.
  const uint32_t extra = uint32_t((afterCode >> 1) >> (63 - extraBits));
  bits = afterCode << extraBits;
  used += code + extraBits;
  return extra;
}

inline uint32_t TakeValue(uint32_t entry, uint64_t& bits, uint32_t& used) {
  return lz::EntryValue(entry) + TakeExtraBits(entry, bits, used);
}

inline uint32_t Top32(uint64_t bits) { return uint32_t(bits >> 32); }

// A root entry with none of these bits is a literal's own.
constexpr uint32_t kNotRootLiteral = PrefixLookup::SUB_TABLE | lz::ENTRY_KIND_MASK << lz::ENTRY_KIND_SHIFT;
static_assert(lz::KIND_LITERAL == 0, "a literal's entry has no kind bits");

}  // namespace

LzDecoder::LzDecoder(Unpacker& unpacker)
    : unpacker_(unpacker), reader_(unpacker.Bits()), rangeDecoder_(unpacker.Bits()) {}

LzDecoder::~LzDecoder() {
  std::free(window_);
  std::free(output_);
}

// The window starts zeroed, so that nothing uninitialised can ever leave it.
bool LzDecoder::Create() {
  window_ = static_cast<uint8_t*>(std::calloc(WINDOW_CAPACITY + MATCH_COPY_OVERRUN, 1));
  output_ = static_cast<uint8_t*>(std::malloc(WINDOW_CAPACITY));
  if (!window_ || !output_ || !precode_.Create(lz::PRECODE_SYMBOLS, kPrecodeBits) ||
      !mainA_.Create(lz::MAIN_SYMBOLS, kTableBits) || !mainB_.Create(lz::MAIN_SYMBOLS, kTableBits) ||
      !lengths_.Create(lz::LENGTH_SYMBOLS, kTableBits) || !distances_.Create(lz::DISTANCE_SYMBOLS, kTableBits)) {
    return false;
  }
  mainA_.SetSymbolEntries(mainEntries_);
  mainB_.SetSymbolEntries(mainEntries_);
  lz::BuildLengthEntries(lengthEntries_);
  lengths_.SetSymbolEntries(lengthEntries_);
  distances_.SetSymbolEntries(distanceEntries_);
  return true;
}

void LzDecoder::Run(uint32_t filterHeaderFlag, bool solid, uint32_t dictionarySize) {
  if (!solid) ForgetWindow();
  // A solid entry with a smaller window than the entry before it may find
  // the positions beyond its window's end, which the format gives no meaning.
  if (position_ >= dictionarySize || flushed_ > dictionarySize) {
    return unpacker_.Fail(RESULT_INVALID_DATA);
  }
  dictionarySize_ = dictionarySize;
  lz::BuildDistanceSlots(dictionarySize, &slots_);
  lz::BuildDistanceEntries(slots_, distanceEntries_);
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
        unpacker_.Fail(RESULT_INVALID_DATA);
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

// Everything here comes from the packed stream; a table that does not build
// makes the header fail, and so do the sizes checked below.
LzDecoder::Block LzDecoder::ReadBlockHeader(uint32_t* rangeBytes) {
  if (reader_.Overrun()) return Block::FAILED;
  if (reader_.ReadFlag()) return ReadRangeBlock(rangeBytes) ? Block::RANGE_CODED : Block::FAILED;
  return ReadPrefixTables() ? Block::PREFIX_CODED : Block::FAILED;
}

// The bytes go straight into the window at the position, in one piece: a
// block that would run past the window's end is refused.
bool LzDecoder::ReadRangeBlock(uint32_t* rangeBytes) {
  const uint32_t wordFlag = reader_.ReadBits(1);
  const uint32_t initialKind = reader_.ReadBits(3);
  const uint32_t filterChannels = reader_.ReadBits(2) + 1;
  const uint32_t coderChannels = reader_.ReadBits(2) + 1;
  const uint32_t n = reader_.ReadBits(kRangeBytesBits);
  if (n > dictionarySize_ - position_) return false;
  if (n == 0 && !CountIdleStep()) return false;
  uint8_t* const bytes = window_ + position_;
  if (!rangeDecoder_.DecodeBlock(bytes, n, coderChannels)) return false;
  blockFilter_.Reset(initialKind, wordFlag, filterChannels);
  blockFilter_.Apply(bytes, n);
  *rangeBytes = n;
  return true;
}

// Three forms: two main tables chosen by the previous symbol, one main table
// through a pre-code, or one main table with delta-coded lengths. A block of
// no symbols has no meaning and fails.
bool LzDecoder::ReadPrefixTables() {
  const uint32_t symbols = reader_.ReadBits(kBlockSymbolsBits);
  const bool twoTables = reader_.ReadFlag();
  if (symbols == 0) return false;
  bool built;
  threshold_ = twoTables ? reader_.ReadBits(kThresholdBits) : NO_SECOND_TABLE;
  lz::BuildMainEntries(threshold_, mainEntries_);
  if (twoTables) {
    built = ReadPlainLengths(precode_, reader_) && ReadPrecodedLengths(precode_, mainA_, reader_) &&
            ReadPrecodedLengths(precode_, mainB_, reader_) && ReadDeltaLengths(lengths_, reader_) &&
            ReadDeltaLengths(distances_, reader_);
  } else {
    if (!reader_.ReadFlag()) {
      built = ReadPlainLengths(precode_, reader_) && ReadPrecodedLengths(precode_, mainA_, reader_) &&
              ReadPrecodedLengths(precode_, lengths_, reader_) &&
              ReadPrecodedLengths(precode_, distances_, reader_);
    } else {
      built = ReadDeltaLengths(mainA_, reader_) && ReadDeltaLengths(lengths_, reader_) &&
              ReadDeltaLengths(distances_, reader_);
    }
  }
  if (!built) return false;
  // The first symbol of a block is always decoded with table A.
  nextInB_ = 0;
  blockSymbolsLeft_ = symbols;
  return true;
}

// The block's bytes are in the window already; it never runs past the end.
void LzDecoder::AdvanceOverRangeBlock(uint32_t n) {
  position_ += n;
  CountFilled(n);
  if (position_ >= dictionarySize_) FlushWindow();
  position_ &= dictionarySize_ - 1;
}

// Lengths and distances come from the packed stream: symbol 309 and distance
// slots beyond the window's table have no meaning and fail, with their code
// consumed. bits holds the next 64 bits of the stream at the match's main
// symbol: a match takes 62 at most (15 + 14 + 15 + 18). This and the two
// below run once per match inside the symbol loop, hence inline.
inline bool LzDecoder::DecodeMatch(uint32_t entry, uint64_t& bits, uint32_t& used, uint32_t* length,
                                   uint32_t* distance) {
  switch (lz::EntryKindOf(entry)) {
    case lz::KIND_SHORT2:
    case lz::KIND_SHORT3:
      *length = lz::EntryKindOf(entry) == lz::KIND_SHORT2 ? 2 : 3;
      *distance = TakeValue(entry, bits, used);
      return true;
    case lz::KIND_CLASS: {
      const uint32_t l = TakeValue(entry, bits, used);
      if (!ReadSlotDistance(bits, used, distance)) return false;
      *length = l + (*distance >= lz::SECOND_LONGER_DISTANCE);
      return true;
    }
    case lz::KIND_LONG:
      *length = TakeValue(entry, bits, used);
      return ReadSlotDistance(bits, used, distance);
    case lz::KIND_HISTORY: {
      const uint32_t d = history_[(matchCounter_ - TakeValue(entry, bits, used)) & 3];
      const uint32_t lengthEntry = lengths_.Lookup().Find(Top32(bits));
      uint32_t l = TakeValue(lengthEntry, bits, used);
      if (lz::EntryKindOf(lengthEntry) == lz::KIND_CLASS) {
        l += (d >= lz::FIRST_LONGER_DISTANCE) + (d >= lz::SECOND_LONGER_DISTANCE);
      }
      *length = lastLength_ = l;
      *distance = lastDistance_ = d;
      return true;
    }
    case lz::KIND_REPEAT:
      TakeExtraBits(entry, bits, used);
      *length = lastLength_;
      *distance = lastDistance_;
      return true;
    default:
      TakeExtraBits(entry, bits, used);
      return false;
  }
}

inline bool LzDecoder::ReadSlotDistance(uint64_t& bits, uint32_t& used, uint32_t* distance) {
  const uint32_t entry = distances_.Lookup().Find(Top32(bits));
  const uint32_t extra = TakeExtraBits(entry, bits, used);
  if (lz::EntryKindOf(entry) == lz::KIND_UNDEFINED) return false;
  *distance = slots_.base[lz::EntryValue(entry)] + extra + 1;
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
// out (the last match may overshoot), or the data turns out invalid. A batch
// also ends where the window does, so that the loop needs no test for it:
// the next batch goes on from the window's start. The reader's position
// stays in registers until the batch ends: nothing in the loop uses the
// reader otherwise. A look at the next 64 bits of the stream serves up to
// four literals or a whole match; a run of literals that meets a match hands
// its entry on to a fresh look. The reader refills after each pass, at the
// point of the stream where a skip would have.
uint64_t LzDecoder::DecodeSymbols(uint64_t budget) {
  WideBitCursor bits = reader_.WideCursor();
  uint8_t* const window = window_;
  const uint32_t size = dictionarySize_;
  const uint32_t start = position_;
  const uint32_t stop = budget < size - start ? start + uint32_t(budget) : size;
  const PrefixLookup mainA = mainA_.Lookup();
  const PrefixLookup mainB = mainB_.Lookup();
  // Until the window has been filled once, the bytes past the position are
  // not yet bytes that a match may read.
  const uint32_t filled = filled_;
  uint32_t position = start;
  uint32_t inB = nextInB_;
  uint32_t left = blockSymbolsLeft_;
  while (left != 0 && position < stop) {
    uint64_t upcoming = bits.Peek();
    uint32_t used = 0;
    uint32_t entry = (inB ? mainB : mainA).Find(Top32(upcoming));
    if (lz::EntryKindOf(entry) == lz::KIND_LITERAL) {
      // A literal is one symbol and one byte: the run ends at the block's
      // last symbol or at the batch's end, whichever comes first.
      const uint32_t runStart = position;
      const uint32_t runStop = stop - position < left ? stop : position + left;
      bool matchFollows = false;
      for (;;) {
        inB = (entry & lz::ENTRY_NEXT_IN_B) != 0;
        window[position++] = uint8_t(lz::EntryValue(entry));
        used += lz::EntryCodeLength(entry);
        upcoming <<= lz::EntryCodeLength(entry);
        // Another code must fit in what is left of the look.
        if (position == runStop || used > 64 - kTableBits) break;
        const PrefixLookup table = inB ? mainB : mainA;
        entry = table.Root(Top32(upcoming));
        if ((entry & kNotRootLiteral) == 0) continue;
        entry = table.Resolve(entry, Top32(upcoming));
        matchFollows = lz::EntryKindOf(entry) != lz::KIND_LITERAL;
        if (matchFollows) break;
      }
      left -= position - runStart;
      bits.Consume(used);
      if (!matchFollows) {
        bits.RefillIfDue();
        continue;
      }
      // The match's symbol is known already: a fresh look from it on.
      upcoming = bits.Peek();
      used = 0;
    }
    inB = (entry & lz::ENTRY_NEXT_IN_B) != 0;
    --left;
    uint32_t length, distance;
    const bool decoded = DecodeMatch(entry, upcoming, used, &length, &distance);
    bits.Consume(used);
    bits.RefillIfDue();
    if (!decoded || !MatchAllowed(length, distance, position - start)) {
      unpacker_.Fail(RESULT_INVALID_DATA);
      break;
    }
    // Every match goes into the history, repeats of either kind included.
    history_[matchCounter_ & 3] = distance;
    ++matchCounter_;
    const uint32_t source = (position - distance) & (size - 1);
    if (position + length < size && source + length <= size) {
      if (source + lz_copy::WORD_BYTES <= position &&
          filled + (position - start) + length + MATCH_COPY_OVERRUN <= size) {
        CopyMatchOverrunning(window + position, window + source, length);
      } else {
        CopyMatchInWindow(window + position, window + source, length);
      }
      position += length;
      continue;
    }
    reader_.Resume(bits);
    const uint64_t produced = uint64_t(position - start) + length;
    return EndBatch(CopyAcrossWindowEnd(position, length, distance), inB, left, produced);
  }
  reader_.Resume(bits);
  const uint64_t produced = position - start;
  if (position == size) {
    WrapWindow();
    position = 0;
  }
  return EndBatch(position, inB, left, produced);
}

uint64_t LzDecoder::EndBatch(uint32_t position, uint32_t nextInB, uint32_t left, uint64_t produced) {
  position_ = position;
  nextInB_ = nextInB;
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
void LzDecoder::WrapWindow() {
  position_ = dictionarySize_;
  FlushWindow();
  position_ = 0;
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

void LzDecoder::CountFilled(uint64_t bytes) {
  const uint64_t filled = filled_ + bytes;
  filled_ = filled < WINDOW_CAPACITY ? uint32_t(filled) : WINDOW_CAPACITY;
}

bool LzDecoder::CountIdleStep() { return ++idleSteps_ <= kMostIdleSteps; }

}  // namespace vzn
