#include "pack/encode/lz_search_buffer.h"

#include <algorithm>
#include <cstring>

#include "pack/encode/lz_symbol_coding.h"
#include "pack/encode/match_length.h"

namespace vzn::lz {
namespace {

// The finder measures no further than the nice length, so that it reads a
// known number of bytes ahead; longer matches are measured here.
MatchFinderSettings FinderSettings(MatchFinderSettings settings, uint32_t dictionarySize) {
  settings.maxDistance = dictionarySize;
  settings.niceLength = std::clamp<uint32_t>(settings.niceLength, 3, LONGEST_MATCH);
  settings.maxLength = settings.niceLength;
  return settings;
}

// Hash rows read the few bytes they hash (some room to spare); trees
// compare up to the nice length when they enter a position.
constexpr uint32_t kHashedBytes = 8;

uint32_t LookaheadOf(const MatchFinderSettings& settings) {
  return settings.kind == MatchFinderSettings::Kind::BinaryTree ? std::max(settings.niceLength, kHashedBytes)
                                                                : kHashedBytes;
}

// Growing the memory means entering the window into the finder again: a
// large factor keeps that rare.
constexpr size_t kGrowth = 8;

}  // namespace

SearchBuffer::SearchBuffer(const MatchFinderSettings& settings, uint32_t dictionarySize, size_t capacity)
    : finder_(FinderSettings(settings, dictionarySize)),
      finderLimit_(FinderSettings(settings, dictionarySize).maxLength),
      lookahead_(LookaheadOf(FinderSettings(settings, dictionarySize))),
      dictionarySize_(dictionarySize),
      capacity_(size_t{dictionarySize} + capacity) {}

void SearchBuffer::StartRun() {
  held_ = 0;
  end_ = 0;
  finderStale_ = true;
}

uint8_t* SearchBuffer::Append(size_t count) {
  if (end_ + count > held_) {
    held_ = std::min(capacity_, std::max(end_ + count, kGrowth * held_));
    if (held_ > bytes_.size()) bytes_.resize(held_);
    finderStale_ = true;
  }
  uint8_t* destination = bytes_.data() + end_;
  end_ += count;
  // What the finder may read past the data: zeros, as in memory never used.
  const size_t readPast = std::min(held_, end_ + finderLimit_);
  std::memset(bytes_.data() + end_, 0, readPast - end_);
  return destination;
}

void SearchBuffer::SkipTo(size_t p) {
  if (finderStale_) {
    // Nothing before the window is ever matched, so the finder starts there.
    finderBase_ = std::min(p > dictionarySize_ ? p - dictionarySize_ : 0, end_);
    finder_.Reset(bytes_.data() + finderBase_, held_ - finderBase_, 0);
    finderStale_ = false;
  }
  const size_t enterable = end_ >= lookahead_ ? end_ - lookahead_ + 1 : 0;
  const size_t target = std::min(p, enterable);
  const size_t current = FinderPosition();
  if (target > current) finder_.Skip(uint32_t(target - current));
}

uint32_t SearchBuffer::MatchesAt(size_t p, size_t limit, LzMatch* matches) {
  SkipTo(p);
  if (FinderPosition() != p || !CanEnter(p)) return 0;
  LzMatch found[MatchFinder::MAX_MATCHES];
  const uint32_t count = finder_.Find(found);
  const uint32_t longest = uint32_t(std::min<size_t>(limit - p, LONGEST_MATCH));
  const uint8_t* current = bytes_.data() + p;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < count; ++i) {
    LzMatch match = found[i];
    if (match.length >= finderLimit_ && longest > finderLimit_) {
      match.length = MatchLength(current - match.distance, current, finderLimit_, longest);
    }
    match.length = std::min(match.length, longest);
    if (kept != 0 && match.length <= matches[kept - 1].length) continue;
    if (match.length >= 2) matches[kept++] = match;
  }
  return kept;
}

uint32_t SearchBuffer::LengthAt(size_t p, uint32_t distance, uint32_t longest) const {
  if (distance == 0 || distance > p || distance > dictionarySize_) return 0;
  const uint8_t* current = bytes_.data() + p;
  return MatchLength(current - distance, current, 0, longest);
}

}  // namespace vzn::lz
