#include "unpack/lz_decoder.h"

namespace vzn {
namespace {

constexpr uint32_t kBlockSymbolsBits = 15;
constexpr uint32_t kThresholdBits = 9;
constexpr uint32_t kRangeBytesBits = 15;

}  // namespace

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
  if (twoTables) {
    threshold_ = reader_.ReadBits(kThresholdBits);
    built = ReadPlainLengths(precode_, reader_) && ReadPrecodedLengths(precode_, mainA_, reader_) &&
            ReadPrecodedLengths(precode_, mainB_, reader_) && ReadDeltaLengths(lengths_, reader_) &&
            ReadDeltaLengths(distances_, reader_);
  } else {
    threshold_ = NO_SECOND_TABLE;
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
  previousSymbol_ = threshold_;
  blockSymbolsLeft_ = symbols;
  return true;
}

}  // namespace vzn
