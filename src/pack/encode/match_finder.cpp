#include "pack/encode/match_finder.h"

#include <algorithm>
#include <stdexcept>

#include "pack/encode/match_finder_state.h"
#include "pack/encode/match_length.h"

namespace vzn {
namespace {

MatchFinderSettings Normalised(MatchFinderSettings settings) {
  settings.minLength = std::max<uint32_t>(settings.minLength, 2);
  settings.maxLength = std::max(settings.maxLength, settings.minLength);
  settings.niceLength = std::clamp(settings.niceLength, settings.minLength, settings.maxLength);
  return settings;
}

// Half as many trees as the window has positions, up to 2^20
// (4 MiB of heads). 3-byte matches only pay at short distances, so their
// table stops at 2^16.
uint32_t HashBits(uint32_t cyclicSize, uint32_t most) {
  uint32_t bits = 1;
  while (bits < 32 && (uint64_t{1} << bits) < cyclicSize) ++bits;
  return std::clamp<uint32_t>(bits - 1, 12, most);
}

void Clear(std::vector<uint32_t>& table, size_t size) {
  table.resize(std::max(table.size(), size));
  std::fill(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size), 0u);
}

bool UsesRows(const MatchFinderState& s) { return s.settings.kind == MatchFinderSettings::Kind::HashRows; }

// How many positions ahead a row is asked for: a position waits for its
// row less than for a head, having the caller's work, not a tree walk, to
// hide it behind, so the rows are asked for a few positions sooner.
constexpr uint32_t kRowAhead = 8;

void Advance(MatchFinderState& s) {
  ++s.pos;
  if (++s.cyclicPos == s.cyclicSize) s.cyclicPos = 0;
  // The heads of a large window miss the cache at nearly every position;
  // asking early hides part of the wait behind the caller's work.
  if (UsesRows(s)) {
    if (s.Available() >= kRowAhead + ROW_READ_BYTES) __builtin_prefetch(&s.rows[s.RowIndex(s.pos + kRowAhead)]);
  } else if (s.Available() >= 4) {
    __builtin_prefetch(&s.head4[s.Head4Index(s.pos)]);
  }
}

uint32_t FindLonger(MatchFinderState& s, LzMatch* matches, uint32_t count) {
  switch (s.settings.kind) {
    case MatchFinderSettings::Kind::BinaryTree:
      return BinaryTreeFind(s, matches, count);
    case MatchFinderSettings::Kind::HashRows:
      break;
  }
  return s.Available() >= ROW_READ_BYTES ? HashRowsFind(s, matches, count) : count;
}

void Insert(MatchFinderState& s) {
  switch (s.settings.kind) {
    case MatchFinderSettings::Kind::BinaryTree:
      return BinaryTreeInsert(s);
    case MatchFinderSettings::Kind::HashRows:
      break;
  }
  if (s.Available() >= ROW_READ_BYTES) HashRowsInsert(s);
}

// Measures the nearest occurrence of the first bytes and reports it when it
// is longer than any match before.
uint32_t AddNearest(const MatchFinderState& s, uint32_t stored, LzMatch* matches,
                    uint32_t count) {
  const uint32_t distance = s.DistanceTo(stored);
  if (distance > s.maxDistance) return count;
  const uint8_t* current = s.buffer + s.pos;
  const uint32_t length = MatchLength(current - distance, current, 0, s.MatchLimit());
  return length > BestLength(s, matches, count) ? AddMatch(matches, count, length, distance)
                                                 : count;
}

}  // namespace

MatchFinder::MatchFinder(const MatchFinderSettings& settings)
    : state_(std::make_unique<MatchFinderState>()) {
  state_->settings = Normalised(settings);
}

MatchFinder::~MatchFinder() = default;

void MatchFinder::Reset(const uint8_t* buffer, size_t size, size_t start) {
  if (size > MAX_BUFFER_SIZE) throw std::length_error("match finder buffer too large");
  MatchFinderState& s = *state_;
  s.buffer = buffer;
  s.size = static_cast<uint32_t>(size);
  s.pos = 0;
  s.cyclicPos = 0;
  s.maxDistance = std::min(s.settings.maxDistance, s.size == 0 ? 0 : s.size - 1);
  s.cyclicSize = s.maxDistance + 1;
  const uint32_t head3Bits = HashBits(s.cyclicSize, 16);
  const uint32_t head4Bits = HashBits(s.cyclicSize, 20);
  s.head3Shift = 32 - head3Bits;
  s.head4Shift = 32 - head4Bits;
  Clear(s.head2, size_t{1} << 16);
  Clear(s.head3, size_t{1} << head3Bits);
  if (UsesRows(s)) {
    // A dozen positions a row, a row for every 32 to 64 positions of the
    // window: twice the rows miss the cache more often, for 10% more time
    // and 0.25% less size on programs and none on text.
    s.rowShift = s.head4Shift + 4;
    const size_t rows = size_t{1} << (32 - s.rowShift);
    if (s.rows.size() < rows) {
      s.rows.clear();
      s.rows.resize(rows);  // zeroed once, not again below
    } else {
      std::fill(s.rows.begin(), s.rows.begin() + static_cast<std::ptrdiff_t>(rows), HashRow{});
    }
  } else {
    Clear(s.head4, size_t{1} << head4Bits);
    // Links are written when their position is entered, before anyone reads them.
    s.links.resize(std::max(s.links.size(), size_t{s.cyclicSize} * 2));
  }
  Skip(static_cast<uint32_t>(std::min(start, size)));
}

uint32_t MatchFinder::Find(LzMatch* matches) {
  MatchFinderState& s = *state_;
  if (s.pos >= s.size) return 0;
  const uint32_t available = s.Available();
  uint32_t count = 0;
  // Nearest first: the nearest pair, the nearest triple (which is no nearer,
  // as it starts with a pair), then the tree or row.
  if (available >= 2) count = AddNearest(s, s.SwapHead2(), matches, count);
  if (available >= 3) count = AddNearest(s, s.SwapHead3(), matches, count);
  if (available >= 4) count = FindLonger(s, matches, count);
  Advance(s);
  return count;
}

void MatchFinder::Skip(uint32_t n) {
  MatchFinderState& s = *state_;
  for (; n != 0 && s.pos < s.size; --n) {
    const uint32_t available = s.Available();
    if (available >= 2) s.SwapHead2();
    if (available >= 3) s.SwapHead3();
    if (available >= 4) Insert(s);
    Advance(s);
  }
}

size_t MatchFinder::Position() const { return state_->pos; }

}  // namespace vzn
