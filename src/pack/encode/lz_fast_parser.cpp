// The fastest levels' parse: one candidate per position, the newest
// position of its 4-byte hash in a small table, taken greedily or with one
// lazy step; the newest repeated distance is tried first, as its symbol is
// the cheapest. Where no match turns up for a while the parse strides over
// positions, so that incompressible stretches cost little time and barely
// any size.
#include <algorithm>
#include <cstring>

#include "pack/encode/lz_parser.h"
#include "pack/encode/match_length.h"

namespace vzn::lz {
namespace {

// 2^15 heads stay in the second-level cache; more win little at this speed.
constexpr uint32_t kHashBits = 15;

// The newest position of a hash with its four bytes: a candidate whose bytes
// differ is passed over without reading the window, where it would mostly
// miss the cache.
struct Head {
  uint32_t position;
  uint32_t bytes;
};
// A head that no position has taken: its distance reaches before the buffer.
constexpr Head kNoHead = {UINT32_MAX, 0};
// Bytes read at a position: the hashed four, and room for the word compare.
constexpr size_t kReadBytes = 8;
// After this many positions without a match the stride grows by one.
constexpr uint32_t kStrideShift = 5;
// Matches at least this long always pay; shorter ones are priced.
constexpr uint32_t kSureLength = 8;

uint32_t Load32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, 4);
  return value;
}

class FastParser : public Parser {
 public:
  FastParser(const LzPrices& prices, bool lazy)
      : prices_(prices), lazy_(lazy), heads_(size_t{1} << kHashBits, kNoHead) {}

  size_t Parse(SearchBuffer& search, size_t from, size_t to, size_t limit, const MatchHistory& start,
               std::vector<Token>& tokens) override {
    const uint8_t* data = search.Data();
    // A token covers a byte at least.
    tokens.reserve(tokens.size() + (to - from));
    MatchHistory history = start;
    uint32_t misses = 0;
    size_t p = from;
    while (p < to) {
      Token match = limit - p >= kReadBytes ? MatchAt(search, p, limit, history) : Token{0, 0};
      if (match.length == 0) {
        for (uint32_t stride = 1 + (misses++ >> kStrideShift); stride != 0 && p < to; --stride, ++p)
          tokens.push_back({0, 0});
        continue;
      }
      misses = 0;
      // Lazily, a literal first when the match one byte on is longer by two.
      while (lazy_ && p + 1 < to && limit - (p + 1) >= kReadBytes) {
        const Token later = MatchAt(search, p + 1, limit, history);
        if (later.length < match.length + 2) break;
        tokens.push_back({0, 0});
        ++p;
        match = later;
      }
      // Literals just before the match that it covers as well.
      while (p > from && !tokens.empty() && tokens.back().length == 0 && match.distance < p &&
             data[p - 1] == data[p - 1 - match.distance] && match.length < LONGEST_MATCH) {
        tokens.pop_back();
        --p;
        ++match.length;
      }
      // Every match found here can be coded, as a repeat too (no distance
      // needs a longer repeat than coded match), so the reader pushes its
      // distance; the newest distance is all this parse asks of the history.
      history.Push(match.distance);
      tokens.push_back(match);
      p += match.length;
      // The match's end is where the next one is likely to start from.
      if (limit - p >= kReadBytes && p >= 2) Enter(search, p - 2);
    }
    return p;
  }

  void StartRun() override { std::fill(heads_.begin(), heads_.end(), kNoHead); }

 private:
  static uint32_t HashOf(uint32_t bytes) { return (bytes * 0x9E3779B1u) >> (32 - kHashBits); }

  // The search buffer keeps a run's bytes in place from its start, so a
  // reachable head's bytes are those of the window.
  void Enter(const SearchBuffer& search, size_t p) {
    const uint32_t bytes = Load32(search.Data() + p);
    heads_[HashOf(bytes)] = {uint32_t(p), bytes};
  }

  Token MatchAt(const SearchBuffer& search, size_t p, size_t limit, const MatchHistory& history) {
    const uint8_t* current = search.Data() + p;
    const uint32_t longest = uint32_t(std::min<size_t>(limit - p, LONGEST_MATCH));
    const uint32_t bytes = Load32(current);
    Head& head = heads_[HashOf(bytes)];
    const uint32_t here = uint32_t(p);
    const Head candidate = head;
    head = {here, bytes};
    const uint32_t repeat = history.Recent(0);
    if (Reachable(search, p, repeat) && Load32(current - repeat) == bytes) {
      return {MatchLength(current - repeat, current, 4, longest), repeat};
    }
    const uint32_t distance = here - candidate.position;
    if (candidate.bytes != bytes || !Reachable(search, p, distance)) return {0, 0};
    const uint32_t length = MatchLength(current - distance, current, 4, longest);
    if (length < ShortestCodedMatch(distance) || !Pays(current, length, distance)) return {0, 0};
    return {length, distance};
  }

  static bool Reachable(const SearchBuffer& search, size_t p, uint32_t distance) {
    return distance != 0 && distance <= p && distance <= search.DictionarySize();
  }

  // Short matches far away can cost more than their literals.
  bool Pays(const uint8_t* current, uint32_t length, uint32_t distance) const {
    if (length >= kSureLength) return true;
    uint32_t literals = 0;
    for (uint32_t i = 0; i < length; ++i) literals += prices_.Literal(current[i]);
    return prices_.Coded(length, distance) < literals;
  }

  const LzPrices& prices_;
  const bool lazy_;
  std::vector<Head> heads_;
};

}  // namespace

std::unique_ptr<Parser> MakeFastParser(const LzPrices& prices, bool lazy) {
  return std::make_unique<FastParser>(prices, lazy);
}

}  // namespace vzn::lz
