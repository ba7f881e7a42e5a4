#include "pack/encode/match_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;
using Kind = MatchFinderSettings::Kind;
// The kinds that reach every candidate when the depth allows, and all kinds
// (hash rows keep only the newest positions of each row).
constexpr Kind KINDS[] = {Kind::BinaryTree};
constexpr Kind ALL_KINDS[] = {Kind::BinaryTree, Kind::HashRows};
constexpr uint32_t UNBOUNDED = 0xFFFFFFFFu;

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::BinaryTree:
      return "binary tree";
    case Kind::HashRows:
      break;
  }
  return "hash rows";
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data(n);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  return data;
}

// Few symbols: many short matches at every distance, so the lists are long.
Bytes SmallAlphabet(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data(n);
  for (auto& b : data) b = static_cast<uint8_t>('a' + random() % 3);
  return data;
}

Bytes TextLike(size_t n, uint32_t seed) {
  static const char* const words[] = {"the ", "of ", "installer ", "archive ", "window ",
                                      "match ", "and ", "a ", "files\n", "to ", "in ",
                                      "compressed ", "setup ", "is ", "data, "};
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < n) {
    const char* word = words[random() % (sizeof(words) / sizeof(words[0]))];
    data.insert(data.end(), word, word + std::strlen(word));
  }
  data.resize(n);
  return data;
}

// Earlier stretches copied again with a few bytes changed, at every distance.
Bytes Repetitive(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data = RandomBytes(64, seed);
  while (data.size() < n) {
    const size_t length = 3 + random() % 200;
    const size_t from = random() % data.size();
    for (size_t i = 0; i < length; ++i) data.push_back(data[from + i]);
    if (random() % 2) data.back() ^= 0x55;
  }
  data.resize(n);
  return data;
}

Bytes LongRuns(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes data;
  while (data.size() < n) {
    const uint8_t value = static_cast<uint8_t>(random() % 4);
    data.insert(data.end(), 1 + random() % 600, value);
    if (random() % 3 == 0) {
      for (int i = 0; i < 40; ++i) data.push_back(static_cast<uint8_t>(i % 2 ? 'x' : 'y'));
    }
  }
  data.resize(n);
  return data;
}

struct DataSet {
  const char* name;
  Bytes bytes;
};

std::vector<DataSet> MixedData(size_t n) {
  return {{"random", RandomBytes(n, 1)},      {"small alphabet", SmallAlphabet(n, 2)},
          {"text", TextLike(n, 3)},           {"repetitive", Repetitive(n, 4)},
          {"long runs", LongRuns(n, 5)}};
}

uint32_t CommonLength(const Bytes& data, size_t earlier, size_t current, uint32_t limit) {
  uint32_t length = 0;
  while (length < limit && data[earlier + length] == data[current + length]) ++length;
  return length;
}

uint32_t LimitAt(const Bytes& data, size_t pos, uint32_t maxLength) {
  return static_cast<uint32_t>(std::min<size_t>(maxLength, data.size() - pos));
}

// At every position, every length that some match reaches, each with the
// nearest distance that reaches it: what a finder that looks at every
// candidate must report. One diagonal (distance) at a time, so that long
// runs cost no more than random bytes.
std::vector<std::vector<LzMatch>> AllNearest(const Bytes& data, uint32_t maxDistance,
                                             uint32_t maxLength) {
  const size_t n = data.size();
  const uint8_t* bytes = data.data();
  std::vector<std::vector<LzMatch>> found(n);
  std::vector<uint32_t> bestLengths(n, 1);
  uint32_t* best = bestLengths.data();
  for (size_t distance = 1; distance <= std::min<size_t>(maxDistance, n - 1); ++distance) {
    uint32_t run = 0;
    for (size_t pos = n; pos-- > distance;) {
      run = bytes[pos] == bytes[pos - distance] ? run + 1 : 0;
      if (run > best[pos] && best[pos] < maxLength) {
        best[pos] = run < maxLength ? run : maxLength;
        found[pos].push_back({best[pos], static_cast<uint32_t>(distance)});
      }
    }
  }
  return found;
}

// The same list cut after the first match of the nice length.
std::vector<LzMatch> UpToNice(std::vector<LzMatch> all, uint32_t niceLength) {
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].length >= niceLength) {
      all.resize(i + 1);
      break;
    }
  }
  return all;
}

std::string Describe(const LzMatch* matches, uint32_t count) {
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    text += std::to_string(matches[i].length) + "@" + std::to_string(matches[i].distance) + " ";
  }
  return text;
}

std::string Describe(const std::vector<LzMatch>& matches) {
  return Describe(matches.data(), static_cast<uint32_t>(matches.size()));
}

// A search that looks at every candidate reports all the nearest matches,
// save that the 3-byte one may be missing or farther (its table is hashed),
// and a full list gives its last place to the longest.
void ExpectNearest(std::vector<LzMatch> all, const LzMatch* found, uint32_t count) {
  std::vector<LzMatch> rest(found, found + count);
  const auto isTriple = [](const LzMatch& m) { return m.length == 3; };
  const auto foundTriple = std::find_if(rest.begin(), rest.end(), isTriple);
  const auto allTriple = std::find_if(all.begin(), all.end(), isTriple);
  if (foundTriple != rest.end()) {
    ASSERT_NE(allTriple, all.end()) << Describe(found, count);
    ASSERT_GE(foundTriple->distance, allTriple->distance);
    rest.erase(foundTriple);
  }
  if (allTriple != all.end()) all.erase(allTriple);
  const size_t room = MatchFinder::MAX_MATCHES - (count - rest.size());
  if (all.size() > room) {
    all[room - 1] = all.back();
    all.resize(room);
  }
  ASSERT_EQ(Describe(rest), Describe(all));
}

// What every list must satisfy whatever the search limits: real matches,
// measured to their end, inside the window, longer and farther one by one.
void ExpectValid(const Bytes& data, size_t pos, const MatchFinderSettings& settings,
                 const LzMatch* matches, uint32_t count) {
  const uint32_t limit = LimitAt(data, pos, settings.maxLength);
  ASSERT_LE(count, MatchFinder::MAX_MATCHES);
  for (uint32_t i = 0; i < count; ++i) {
    const LzMatch& m = matches[i];
    SCOPED_TRACE("match " + std::to_string(m.length) + "@" + std::to_string(m.distance));
    ASSERT_GE(m.distance, 1u);
    ASSERT_LE(m.distance, std::min<size_t>(pos, settings.maxDistance));
    ASSERT_GE(m.length, std::max<uint32_t>(settings.minLength, 2));
    ASSERT_LE(m.length, limit);
    EXPECT_EQ(CommonLength(data, pos - m.distance, pos, limit), m.length);
    if (i != 0) {
      EXPECT_GT(m.length, matches[i - 1].length);
      EXPECT_GT(m.distance, matches[i - 1].distance);
    }
  }
}

// Which positions a run finds matches at; the others it skips, in steps of
// up to 40 to look like an encoder that takes a match.
std::vector<bool> FindPlan(size_t size, size_t start, uint32_t seed) {
  std::vector<bool> find(size, true);
  if (seed == 0) return find;
  std::mt19937 random(seed);
  for (size_t pos = start; pos < size;) {
    const size_t skip = random() % 3 == 0 ? 1 + random() % 40 : 0;
    for (size_t i = 0; i < skip && pos + i < size; ++i) find[pos + i] = false;
    pos += skip + 1;
  }
  return find;
}

// Runs a finder over data as the plan says; check() sees every Find.
template <typename Check>
void RunFinder(MatchFinder& finder, const Bytes& data, size_t start, const std::vector<bool>& find,
         Check check) {
  finder.Reset(data.data(), data.size(), start);
  ASSERT_EQ(finder.Position(), start);
  LzMatch matches[MatchFinder::MAX_MATCHES];
  while (finder.Position() < data.size()) {
    const size_t pos = finder.Position();
    if (!find[pos]) {
      uint32_t n = 0;
      while (pos + n < data.size() && !find[pos + n]) ++n;
      finder.Skip(n);
      ASSERT_EQ(finder.Position(), pos + n);
      continue;
    }
    const uint32_t count = finder.Find(matches);
    ASSERT_EQ(finder.Position(), pos + 1);
    check(pos, matches, count);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MatchFinder, UnboundedSearchReportsTheNearestMatchOfEveryLength) {
  const struct {
    size_t start;
    uint32_t maxDistance;
    uint32_t maxLength;
    uint32_t skipSeed;  // 0: Find at every position
  } cases[] = {
      {0, 1u << 22, 16640, 0},
      {1500, 1u << 22, 16640, 7},  // history, and skips through repeats
      {0, 300, 16640, 0},          // window smaller than the data
      {2500, 700, 16640, 9},       // history longer than the window
      {0, 1u << 22, 5, 11},        // lengths cut short
  };
  for (const DataSet& set : MixedData(6000)) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(set.name) + ", start " + std::to_string(c.start) + ", window " +
                   std::to_string(c.maxDistance) + ", skips " + std::to_string(c.skipSeed));
      const std::vector<bool> find = FindPlan(set.bytes.size(), c.start, c.skipSeed);
      const auto expected = AllNearest(set.bytes, c.maxDistance, c.maxLength);
      for (Kind kind : KINDS) {
        SCOPED_TRACE(NameOf(kind));
        MatchFinderSettings settings;
        settings.kind = kind;
        settings.maxDistance = c.maxDistance;
        settings.maxLength = c.maxLength;
        settings.depth = UNBOUNDED;
        settings.niceLength = c.maxLength;
        MatchFinder finder(settings);
        RunFinder(finder, set.bytes, c.start, find, [&](size_t pos, const LzMatch* m, uint32_t count) {
          SCOPED_TRACE("at " + std::to_string(pos));
          ExpectNearest(expected[pos], m, count);
        });
      }
    }
  }
}

TEST(MatchFinder, NiceLengthEndsTheSearchAtTheNearestMatchThatLong) {
  for (const DataSet& set : MixedData(5000)) {
    const auto all = AllNearest(set.bytes, 1u << 22, 16640);
    for (uint32_t nice : {4u, 8u, 33u}) {
      for (Kind kind : KINDS) {
        SCOPED_TRACE(std::string(set.name) + ", nice " + std::to_string(nice) + ", " +
                     NameOf(kind));
        MatchFinderSettings settings;
        settings.kind = kind;
        settings.depth = UNBOUNDED;
        settings.niceLength = nice;
        MatchFinder finder(settings);
        const std::vector<bool> find = FindPlan(set.bytes.size(), 0, 3);
        RunFinder(finder, set.bytes, 0, find, [&](size_t pos, const LzMatch* m, uint32_t count) {
          SCOPED_TRACE("at " + std::to_string(pos));
          ExpectNearest(UpToNice(all[pos], nice), m, count);
        });
      }
    }
  }
}

TEST(MatchFinder, BoundedSearchReportsOnlyRealMatches) {
  const struct {
    uint32_t depth, niceLength, maxDistance, minLength;
  } cases[] = {
      {32, 64, 1u << 22, 2}, {1, 16, 1u << 22, 2}, {4, 273, 1000, 2}, {16, 32, 1u << 22, 3},
      {8, 5, 64, 4},
  };
  for (const DataSet& set : MixedData(20000)) {
    for (const auto& c : cases) {
      for (Kind kind : ALL_KINDS) {
        SCOPED_TRACE(std::string(set.name) + ", depth " + std::to_string(c.depth) + ", nice " +
                     std::to_string(c.niceLength) + ", " + NameOf(kind));
        MatchFinderSettings settings;
        settings.kind = kind;
        settings.depth = c.depth;
        settings.niceLength = c.niceLength;
        settings.maxDistance = c.maxDistance;
        settings.minLength = c.minLength;
        MatchFinder finder(settings);
        uint32_t finds = 0;
        uint32_t withMatches = 0;
        const std::vector<bool> find = FindPlan(set.bytes.size(), 100, 5);
        RunFinder(finder, set.bytes, 100, find, [&](size_t pos, const LzMatch* m, uint32_t count) {
          ExpectValid(set.bytes, pos, settings, m, count);
          ++finds;
          withMatches += count != 0;
        });
        if (std::string(set.name) != "random") {
          EXPECT_GT(withMatches, finds / 4);
        }
      }
    }
  }
}

TEST(MatchFinder, MatchesOfARunStopAtTheLongestCodableLengthAndTheBufferEnd) {
  const Bytes run(20000, 'z');
  for (uint32_t maxLength : {16640u, 100u}) {
    for (Kind kind : ALL_KINDS) {
      SCOPED_TRACE(std::string(NameOf(kind)) + ", longest " + std::to_string(maxLength));
      MatchFinderSettings settings;
      settings.kind = kind;
      settings.maxLength = maxLength;
      MatchFinder finder(settings);
      finder.Reset(run.data(), run.size(), 1);
      LzMatch matches[MatchFinder::MAX_MATCHES];
      ASSERT_EQ(finder.Find(matches), 1u);
      EXPECT_EQ(matches[0].length, maxLength);
      EXPECT_EQ(matches[0].distance, 1u);
      finder.Skip(static_cast<uint32_t>(run.size()) - 4);
      ASSERT_EQ(finder.Position(), run.size() - 2);
      ASSERT_EQ(finder.Find(matches), 1u);
      EXPECT_EQ(matches[0].length, 2u);
      EXPECT_EQ(matches[0].distance, 1u);
      EXPECT_EQ(finder.Find(matches), 0u);  // one byte left: no match fits
      EXPECT_EQ(finder.Find(matches), 0u);  // at the end: stays there
      EXPECT_EQ(finder.Position(), run.size());
      finder.Skip(10);
      EXPECT_EQ(finder.Position(), run.size());
    }
  }
}

TEST(MatchFinder, FindsMatchesIntoTheHistoryAndAfterSkippedRepeats) {
  const Bytes piece = RandomBytes(3000, 21);
  Bytes data = piece;
  data.insert(data.end(), piece.begin(), piece.end());
  data.insert(data.end(), piece.begin(), piece.end());
  for (Kind kind : ALL_KINDS) {
    SCOPED_TRACE(NameOf(kind));
    MatchFinderSettings settings;
    settings.kind = kind;
    MatchFinder finder(settings);
    finder.Reset(data.data(), data.size(), piece.size());
    LzMatch matches[MatchFinder::MAX_MATCHES];
    uint32_t count = finder.Find(matches);
    ASSERT_NE(count, 0u);
    EXPECT_EQ(matches[count - 1].length, 2 * piece.size());
    EXPECT_EQ(matches[count - 1].distance, piece.size());
    // Skipped positions are indexed like found ones: the third copy finds
    // the second at the nearer distance.
    finder.Skip(static_cast<uint32_t>(piece.size()) - 1);
    count = finder.Find(matches);
    ASSERT_NE(count, 0u);
    EXPECT_EQ(matches[count - 1].length, piece.size());
    EXPECT_EQ(matches[count - 1].distance, piece.size());
  }
}

TEST(MatchFinder, WindowKeepsMatchesOutOfTheFarHistory) {
  const Bytes piece = RandomBytes(1000, 22);
  Bytes data = piece;
  const Bytes filler = RandomBytes(500, 23);
  data.insert(data.end(), filler.begin(), filler.end());
  data.insert(data.end(), piece.begin(), piece.end());
  for (Kind kind : ALL_KINDS) {
    SCOPED_TRACE(NameOf(kind));
    MatchFinderSettings settings;
    settings.kind = kind;
    settings.minLength = 3;
    settings.maxDistance = 1499;  // one short of the copy
    MatchFinder finder(settings);
    finder.Reset(data.data(), data.size(), 1500);
    LzMatch matches[MatchFinder::MAX_MATCHES];
    const uint32_t count = finder.Find(matches);
    for (uint32_t i = 0; i < count; ++i) EXPECT_LE(matches[i].distance, 1499u);
    EXPECT_TRUE(count == 0 || matches[count - 1].length < 10) << Describe(matches, count);
  }
}

TEST(MatchFinder, HashRowsSearchOnlyTheNewestPositionsOfARow) {
  // Twenty occurrences of one 6-byte string (longer than what a row
  // hashes), each followed by its own number and random bytes; then the
  // string again with the number of an old and of a recent occurrence, and
  // bytes enough for the row to be read.
  Bytes data;
  std::vector<size_t> at;
  for (uint8_t k = 0; k < 20; ++k) {
    at.push_back(data.size());
    data.insert(data.end(), {'U', 'V', 'W', 'X', 'Y', 'Z', k});
    const Bytes filler = RandomBytes(40, 100 + k);
    data.insert(data.end(), filler.begin(), filler.end());
  }
  const struct {
    uint8_t occurrence;
    uint32_t rowsLength;  // what the rows find; trees find 7
  } cases[] = {{15, 7}, {3, 6}};
  for (const auto& c : cases) {
    Bytes probe = data;
    const size_t start = probe.size();
    probe.insert(probe.end(), {'U', 'V', 'W', 'X', 'Y', 'Z', c.occurrence, 0xEE, 0xEE, 0xEE});
    for (Kind kind : {Kind::BinaryTree, Kind::HashRows}) {
      SCOPED_TRACE(std::string(NameOf(kind)) + ", occurrence " + std::to_string(c.occurrence));
      MatchFinderSettings settings;
      settings.kind = kind;
      settings.depth = UNBOUNDED;
      MatchFinder finder(settings);
      finder.Reset(probe.data(), probe.size(), start);
      LzMatch matches[MatchFinder::MAX_MATCHES];
      const uint32_t count = finder.Find(matches);
      ASSERT_NE(count, 0u);
      const uint32_t length = kind == Kind::HashRows ? c.rowsLength : 7;
      EXPECT_EQ(matches[count - 1].length, length) << Describe(matches, count);
      const size_t source = length == 7 ? at[c.occurrence] : at.back();
      EXPECT_EQ(matches[count - 1].distance, start - source);
    }
  }
}

TEST(MatchFinder, AFullListKeepsTheLongestMatchLast) {
  // Prefixes of one text, the longest farthest, each followed by a byte
  // that ends it: the position after them has a longer match at every
  // step outwards, more than a list holds.
  const Bytes text = TextLike(200, 31);
  Bytes data;
  for (size_t length = 120; length >= 2; --length) {
    data.insert(data.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    data.push_back(0xFF);
  }
  const size_t start = data.size();
  data.insert(data.end(), text.begin(), text.end());
  for (Kind kind : KINDS) {
    SCOPED_TRACE(NameOf(kind));
    MatchFinderSettings settings;
    settings.kind = kind;
    settings.depth = UNBOUNDED;
    settings.niceLength = settings.maxLength;
    MatchFinder finder(settings);
    finder.Reset(data.data(), data.size(), start);
    LzMatch matches[MatchFinder::MAX_MATCHES];
    const uint32_t count = finder.Find(matches);
    ASSERT_EQ(count, MatchFinder::MAX_MATCHES);
    ExpectValid(data, start, settings, matches, count);
    const std::vector<LzMatch> all = AllNearest(data, settings.maxDistance, 16640)[start];
    ASSERT_GT(all.size(), MatchFinder::MAX_MATCHES);
    EXPECT_EQ(matches[count - 1].length, all.back().length);
    EXPECT_EQ(matches[count - 1].distance, all.back().distance);
  }
}

TEST(MatchFinder, ANewBufferForgetsTheOldOne) {
  // The old buffer smaller, so that its positions would look like ones
  // inside the window of the new.
  const Bytes first = TextLike(3000, 41);
  const Bytes second = Repetitive(8000, 42);
  for (Kind kind : KINDS) {
    SCOPED_TRACE(NameOf(kind));
    MatchFinderSettings settings;
    settings.kind = kind;
    settings.depth = UNBOUNDED;
    settings.niceLength = settings.maxLength;
    MatchFinder finder(settings);
    finder.Reset(first.data(), first.size(), 0);
    finder.Skip(static_cast<uint32_t>(first.size()));
    const std::vector<bool> find(second.size(), true);
    const auto expected = AllNearest(second, 1u << 22, 16640);
    RunFinder(finder, second, 0, find, [&](size_t pos, const LzMatch* m, uint32_t count) {
      SCOPED_TRACE("at " + std::to_string(pos));
      ExpectNearest(expected[pos], m, count);
    });
  }
}

TEST(MatchFinder, EmptyAndTinyBuffersHaveNoMatches) {
  const Bytes data = {'a', 'a'};
  for (Kind kind : ALL_KINDS) {
    MatchFinderSettings settings;
    settings.kind = kind;
    MatchFinder finder(settings);
    LzMatch matches[MatchFinder::MAX_MATCHES];
    finder.Reset(data.data(), 0, 0);
    EXPECT_EQ(finder.Find(matches), 0u);
    EXPECT_EQ(finder.Position(), 0u);
    for (size_t start : {0, 1, 2, 5}) {
      finder.Reset(data.data(), data.size(), start);
      EXPECT_EQ(finder.Position(), std::min<size_t>(start, 2));
      while (finder.Position() < data.size()) EXPECT_EQ(finder.Find(matches), 0u);
    }
  }
}

TEST(MatchFinder, RefusesBuffersBeyondItsPositions) {
  const uint8_t byte = 0;
  MatchFinder finder(MatchFinderSettings{});
  EXPECT_THROW(finder.Reset(&byte, MatchFinder::MAX_BUFFER_SIZE + 1, 0), std::length_error);
}

}  // namespace
}  // namespace vzn
