// Optimal parsing: over a window of positions, a forward pass finds for each
// position the cheapest way to reach it by the prices, carrying the reader's
// distance history along each path, so that repeated distances and symbol
// 256 are priced as they will be coded. A match of the nice length or more
// is taken as it stands, and the positions it covers are not searched.
#include <algorithm>
#include <array>

#include "pack/encode/lz_parser.h"

namespace vzn::lz {
namespace {

constexpr uint32_t kWindow = 1u << 15;
constexpr uint32_t kUnreached = UINT32_MAX;
// How much more a symbol of the pass before counts than one of the running
// statistics: the prices are the window's own, and the running statistics
// only keep the symbols that the pass did not use from looking impossible.
constexpr uint32_t kOwnWeight = 256;

// Prices after a literal and after a match.
using ContextPrices = std::array<const LzPrices*, 2>;

struct Node {
  uint32_t price;
  uint32_t length;  // of the token that reaches this node; 0 a literal
  uint32_t distance;
  // When not 0: the match was followed by a literal and a match of this
  // length at the same distance, which reach this node.
  uint32_t repeatAfter;
  bool afterMatch;  // reached by a match: the next symbol's prices are those after one
  MatchHistory history;
};

// Matches found at each position of a window, kept for every pass.
struct WindowMatches {
  std::vector<uint32_t> first;  // index into matches, per position, and one past the end
  std::vector<LzMatch> matches;
};

class OptimalParser : public Parser {
 public:
  OptimalParser(const LzPrices& prices, const SymbolCounts& statistics, const DistanceCoder& distances,
                uint32_t passes, uint32_t niceLength)
      : prices_(prices),
        statistics_(statistics),
        distances_(distances),
        passes_(passes),
        nice_(niceLength),
        refined_{LzPrices(distances), LzPrices(distances)},
        nodes_(kWindow + 1) {}

  // Matches end at the window's end, which is never beyond the limit.
  size_t Parse(SearchBuffer& search, size_t from, size_t to, size_t /*limit*/, const MatchHistory& start,
               std::vector<Token>& tokens) override {
    MatchHistory history = start;
    size_t p = from;
    while (p < to) {
      const size_t end = std::min<size_t>(to, p + kWindow);
      CollectMatches(search, p, end);
      ContextPrices prices = {&prices_, &prices_};
      for (uint32_t pass = 0; pass < passes_; ++pass) {
        if (pass != 0) prices = Refine(search.Data() + p, history);
        FindPath(search, p, end, history, prices);
        TracePath(p, end);
      }
      p = AppendPath(p, end, &history, tokens);
    }
    return p;
  }

 private:
  void CollectMatches(SearchBuffer& search, size_t from, size_t to) {
    found_.first.assign(to - from + 1, 0);
    found_.matches.clear();
    size_t coveredUntil = from;
    LzMatch matches[MatchFinder::MAX_MATCHES];
    for (size_t p = from; p < to; ++p) {
      found_.first[p - from] = uint32_t(found_.matches.size());
      if (p < coveredUntil) continue;
      const uint32_t count = search.MatchesAt(p, to, matches);
      found_.matches.insert(found_.matches.end(), matches, matches + count);
      if (count != 0 && matches[count - 1].length >= nice_) coveredUntil = p + matches[count - 1].length;
    }
    found_.first[to - from] = uint32_t(found_.matches.size());
  }

  // Prices from the symbols of the pass before, which describe this very
  // window. The main symbols are counted apart after a literal and after a
  // match, as the writer's two tables mostly split them.
  ContextPrices Refine(const uint8_t* data, const MatchHistory& start) {
    SymbolCounts statistics[2] = {statistics_, statistics_};
    MatchHistory history = start;
    bool afterMatch = false;
    for (const Token& token : path_) {
      CodedSymbol symbol = LiteralSymbol(*data);
      if (token.length != 0) CodeMatch(token.length, token.distance, distances_, history, &symbol);
      statistics[afterMatch].main[symbol.main] += kOwnWeight;
      for (SymbolCounts& both : statistics) {
        if (HasLengthSymbol(symbol.main)) both.length[symbol.lengthSymbol] += kOwnWeight;
        if (HasDistanceSlot(symbol.main)) both.distance[symbol.distanceSlot] += kOwnWeight;
      }
      afterMatch = token.length != 0;
      data += token.length == 0 ? 1 : token.length;
    }
    refined_[0].Update(statistics[0]);
    refined_[1].Update(statistics[1]);
    return {&refined_[0], &refined_[1]};
  }

  // Node `target` reached by a literal (length 0) or a match.
  void Relax(uint32_t target, uint32_t length, uint32_t distance, uint32_t price, const MatchHistory& after,
             uint32_t repeatAfter = 0) {
    Node& node = nodes_[target];
    if (price < node.price) {
      node.price = price;
      node.afterMatch = length != 0;
      node.length = length;
      node.distance = distance;
      node.repeatAfter = repeatAfter;
      node.history = after;
    }
  }

  // A match, one literal, then the same distance again: a changed byte in
  // repeated data. Keeping one path per position would lose this whenever
  // the cheapest way to the literal does not come from the match.
  void RelaxChangedByte(const SearchBuffer& search, size_t p, uint32_t i, uint32_t n, uint32_t length,
                        uint32_t distance, uint32_t price, const MatchHistory& afterMatch,
                        const ContextPrices& prices) {
    const uint32_t next = i + length + 1;
    if (next + 2 > n) return;
    const uint32_t again =
        search.LengthAt(p + length + 1, distance, std::min<uint32_t>(n - next, LONGEST_MATCH));
    MatchHistory after = afterMatch;
    CodedSymbol symbol;
    if (again < 2 || !CodeMatch(again, distance, distances_, after, &symbol)) return;
    price += prices[1]->Literal(search.Data()[p + length]) + SymbolPrice(symbol, again, distance, *prices[0]);
    Relax(next + again, length, distance, price, after, again);
  }

  void FindPath(SearchBuffer& search, size_t from, size_t to, const MatchHistory& start,
                const ContextPrices& byContext) {
    const uint8_t* data = search.Data();
    const uint32_t n = uint32_t(to - from);
    for (uint32_t i = 0; i <= n; ++i) nodes_[i].price = kUnreached;
    nodes_[0].price = 0;
    nodes_[0].afterMatch = false;
    nodes_[0].history = start;
    uint32_t forcedUntil = 0;
    for (uint32_t i = 0; i < n; ++i) {
      if (i < forcedUntil || nodes_[i].price == kUnreached) continue;
      const size_t p = from + i;
      const Node& node = nodes_[i];
      const uint32_t base = node.price;
      const MatchHistory& history = node.history;
      const LzPrices& prices = *byContext[node.afterMatch];
      const uint32_t longest = std::min<uint32_t>(n - i, LONGEST_MATCH);
      const uint32_t forced = TakeLongMatch(search, p, i, longest, prices);
      if (forced != 0) {
        forcedUntil = i + forced;
        continue;
      }
      Relax(i + 1, 0, 0, base + prices.Literal(data[p]), history);
      if (longest < 2) continue;
      // Symbol 256.
      if (history.lastLength != 0 && history.lastLength <= longest &&
          search.LengthAt(p, history.lastDistance, history.lastLength) == history.lastLength) {
        MatchHistory after = history;
        after.Push(history.lastDistance);
        Relax(i + history.lastLength, history.lastLength, history.lastDistance, base + prices.RepeatLast(),
              after);
      }
      // Repeated distances, each length.
      for (uint32_t index = 0; index < HISTORY_SIZE; ++index) {
        const uint32_t distance = history.Recent(index);
        if (history.IndexOf(distance) < index) continue;
        const uint32_t length = search.LengthAt(p, distance, longest);
        MatchHistory after = history;
        after.Push(distance);
        for (uint32_t l = ShortestRepeatMatch(distance); l <= length; ++l) {
          after.lastLength = l;
          after.lastDistance = distance;
          Relax(i + l, l, distance, base + prices.Repeat(index, l, distance), after);
        }
        if (length >= ShortestRepeatMatch(distance)) {
          RelaxChangedByte(search, p, i, n, length, distance, base + prices.Repeat(index, length, distance),
                           after, byContext);
        }
      }
      // Coded distances: each length up to every match found.
      uint32_t shorter = 1;
      for (uint32_t k = found_.first[i]; k < found_.first[i + 1]; ++k) {
        const LzMatch& match = found_.matches[k];
        const uint32_t length = std::min(match.length, longest);
        if (history.IndexOf(match.distance) < HISTORY_SIZE) {
          shorter = std::max(shorter, length);
          continue;
        }
        MatchHistory after = history;
        after.Push(match.distance);
        const uint32_t distancePrice = prices.DistancePart(match.distance);
        const uint32_t bonus = ClassLengthBonus(match.distance);
        uint32_t price = 0;
        for (uint32_t l = std::max(shorter + 1, ShortestCodedMatch(match.distance)); l <= length; ++l) {
          price = l < 4 ? prices.Coded(l, match.distance) : prices.ClassLengthPart(l, bonus) + distancePrice;
          Relax(i + l, l, match.distance, base + price, after);
        }
        if (price != 0)
          RelaxChangedByte(search, p, i, n, length, match.distance, base + price, after, byContext);
        shorter = std::max(shorter, length);
      }
    }
  }

  // A match of the nice length or more (repeated or found) is taken at once
  // from node i, as the only way on. Returns its length, 0 when there is none.
  uint32_t TakeLongMatch(const SearchBuffer& search, size_t p, uint32_t i, uint32_t longest,
                         const LzPrices& prices) {
    if (longest < nice_) return 0;
    const MatchHistory& history = nodes_[i].history;
    uint32_t bestLength = 0, bestDistance = 0;
    for (uint32_t index = 0; index < HISTORY_SIZE; ++index) {
      const uint32_t distance = history.Recent(index);
      const uint32_t length = search.LengthAt(p, distance, longest);
      if (length > bestLength) bestLength = length, bestDistance = distance;
    }
    const uint32_t last = found_.first[i + 1];
    if (last != found_.first[i]) {
      const LzMatch& match = found_.matches[last - 1];
      const uint32_t length = std::min(match.length, longest);
      if (length > bestLength + 1) bestLength = length, bestDistance = match.distance;
    }
    if (bestLength < nice_) return 0;
    MatchHistory after = history;
    CodedSymbol symbol;
    if (!CodeMatch(bestLength, bestDistance, distances_, after, &symbol)) return 0;
    const uint32_t price = nodes_[i].price + SymbolPrice(symbol, bestLength, bestDistance, prices);
    Relax(i + bestLength, bestLength, bestDistance, price, after);
    return bestLength;
  }

  uint32_t SymbolPrice(const CodedSymbol& symbol, uint32_t length, uint32_t distance,
                       const LzPrices& prices) const {
    if (symbol.main == SYMBOL_REPEAT_LAST) return prices.RepeatLast();
    if (HasLengthSymbol(symbol.main))
      return prices.Repeat(symbol.main - SYMBOL_FIRST_HISTORY, length, distance);
    return prices.Coded(length, distance);
  }

  // The cheapest path, followed back from the window's end.
  void TracePath(size_t from, size_t to) {
    path_.clear();
    for (uint32_t i = uint32_t(to - from); i != 0;) {
      const Node& node = nodes_[i];
      if (node.repeatAfter != 0) {
        path_.push_back({node.repeatAfter, node.distance});
        path_.push_back({0, 0});
        i -= node.repeatAfter + 1;
      }
      path_.push_back({node.length, node.distance});
      i -= node.length == 0 ? 1 : node.length;
    }
    std::reverse(path_.begin(), path_.end());
  }

  size_t AppendPath(size_t from, size_t to, MatchHistory* history, std::vector<Token>& tokens) {
    tokens.insert(tokens.end(), path_.begin(), path_.end());
    *history = nodes_[to - from].history;
    return to;
  }

  const LzPrices& prices_;
  const SymbolCounts& statistics_;
  const DistanceCoder& distances_;
  const uint32_t passes_;
  const uint32_t nice_;
  LzPrices refined_[2];
  std::vector<Node> nodes_;
  WindowMatches found_;
  std::vector<Token> path_;
};

}  // namespace

std::unique_ptr<Parser> MakeOptimalParser(const LzPrices& prices, const SymbolCounts& statistics,
                                          const DistanceCoder& distances, uint32_t passes,
                                          uint32_t niceLength) {
  return std::make_unique<OptimalParser>(prices, statistics, distances, passes, niceLength);
}

}  // namespace vzn::lz
