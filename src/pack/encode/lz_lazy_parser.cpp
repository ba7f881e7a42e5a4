// Greedy and lazy parsing. A candidate is judged by what it saves: the price
// of the literals it replaces less its own price. Lazy parsing emits a
// literal instead when a match starting a little later saves more.
#include <algorithm>

#include "pack/encode/lz_parser.h"

namespace vzn::lz {

namespace {

struct Choice {
  uint32_t length = 0;
  uint32_t distance = 0;
  int64_t savings = 0;
};

// The finder's matches at a position, kept while lazy evaluation looks
// ahead (the finder moves on and cannot be asked again).
struct FoundMatches {
  size_t position = SIZE_MAX;
  uint32_t count = 0;
  LzMatch matches[MatchFinder::MAX_MATCHES];
};

class LazyParser : public Parser {
 public:
  LazyParser(const LzPrices& prices, const DistanceCoder& distances, uint32_t lazySteps, uint32_t niceLength)
      : prices_(prices), distances_(distances), lazySteps_(lazySteps), nice_(niceLength) {}

  size_t Parse(SearchBuffer& search, size_t from, size_t to, size_t limit, const MatchHistory& start,
               std::vector<Token>& tokens) override {
    for (FoundMatches& found : found_) found.position = SIZE_MAX;
    PriceLiterals(search.Data(), from, std::min(limit, to + LONGEST_MATCH));
    MatchHistory history = start;
    size_t p = from;
    while (p < to) {
      Choice current = Best(search, p, limit, history);
      // Literals until a match saves something, and while a later one saves more.
      while (current.savings <= 0 || Deferred(search, p, to, limit, history, &current)) {
        tokens.push_back({0, 0});
        if (++p == to) return p;
        if (current.savings <= 0) current = Best(search, p, limit, history);
      }
      CodedSymbol unused;
      CodeMatch(current.length, current.distance, distances_, history, &unused);
      tokens.push_back({current.length, current.distance});
      p += current.length;
    }
    return p;
  }

 private:
  // A later match must save this much more (1/16 bits) to be waited for.
  static constexpr int64_t kLazyMargin = 8;

  // True when the match at p + 1 saves more than *current at p; *current
  // becomes that match. Looks further ahead while the steps allow; a match
  // of the nice length is taken as it stands.
  bool Deferred(SearchBuffer& search, size_t p, size_t to, size_t limit, const MatchHistory& history,
                Choice* current) {
    if (current->length >= nice_) return false;
    for (uint32_t step = 1; step <= lazySteps_ && step < current->length && p + step < to; ++step) {
      const Choice later = Best(search, p + step, limit, history);
      if (later.savings > current->savings + kLazyMargin) {
        if (step == 1) {
          *current = later;
          return true;
        }
        // Emit the literal at p now and let p + 1 judge the later match.
        *current = Best(search, p + 1, limit, history);
        return true;
      }
    }
    return false;
  }

  // 32-bit sums, half the memory of 64-bit ones: they may wrap, but a
  // difference spans at most LONGEST_MATCH literals, each priced at most 20
  // bits (320 units), far below 2^32, so the wrapped difference is the
  // exact one however long the region.
  void PriceLiterals(const uint8_t* data, size_t from, size_t limit) {
    literalSums_.resize(limit - from + 1);
    literalsFrom_ = from;
    uint32_t sum = 0;
    literalSums_[0] = 0;
    for (size_t i = from; i < limit; ++i) {
      sum += prices_.Literal(data[i]);
      literalSums_[i - from + 1] = sum;
    }
  }

  int64_t LiteralPrice(size_t p, uint32_t length) const {
    return int64_t(uint32_t(literalSums_[p + length - literalsFrom_] - literalSums_[p - literalsFrom_]));
  }

  const FoundMatches& MatchesAt(SearchBuffer& search, size_t p, size_t limit) {
    for (const FoundMatches& found : found_) {
      if (found.position == p) return found;
    }
    FoundMatches& slot = found_[next_++ % kKept];
    slot.position = p;
    slot.count = search.MatchesAt(p, limit, slot.matches);
    return slot;
  }

  Choice Best(SearchBuffer& search, size_t p, size_t limit, const MatchHistory& history) {
    Choice best;
    const size_t left = limit - p;
    if (left < 2) return best;
    const uint32_t longest = uint32_t(std::min<size_t>(left, LONGEST_MATCH));
    auto consider = [&](uint32_t length, uint32_t distance, uint32_t price) {
      const int64_t savings = LiteralPrice(p, length) - int64_t(price);
      if (savings > best.savings) best = {length, distance, savings};
    };
    if (history.lastLength != 0 && history.lastLength <= longest &&
        search.LengthAt(p, history.lastDistance, history.lastLength) == history.lastLength) {
      consider(history.lastLength, history.lastDistance, prices_.RepeatLast());
    }
    for (uint32_t index = 0; index < HISTORY_SIZE; ++index) {
      const uint32_t distance = history.Recent(index);
      if (history.IndexOf(distance) < index) continue;
      const uint32_t length = search.LengthAt(p, distance, longest);
      if (length >= ShortestRepeatMatch(distance))
        consider(length, distance, prices_.Repeat(index, length, distance));
    }
    const FoundMatches& found = MatchesAt(search, p, limit);
    for (uint32_t i = 0; i < found.count; ++i) {
      const LzMatch& match = found.matches[i];
      if (match.length < ShortestCodedMatch(match.distance) || history.IndexOf(match.distance) < HISTORY_SIZE)
        continue;
      consider(match.length, match.distance, prices_.Coded(match.length, match.distance));
    }
    return best;
  }

  static constexpr uint32_t kKept = 4;

  const LzPrices& prices_;
  const DistanceCoder& distances_;
  const uint32_t lazySteps_;
  const uint32_t nice_;
  std::vector<uint32_t> literalSums_;
  size_t literalsFrom_ = 0;
  FoundMatches found_[kKept];
  uint32_t next_ = 0;
};

}  // namespace

std::unique_ptr<Parser> MakeLazyParser(const LzPrices& prices, const DistanceCoder& distances,
                                       uint32_t lazySteps, uint32_t niceLength) {
  return std::make_unique<LazyParser>(prices, distances, lazySteps, niceLength);
}

}  // namespace vzn::lz
