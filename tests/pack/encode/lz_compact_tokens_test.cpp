/*
 * Checks that tokens packed into a compact list expand to the same tokens, and that the list stays
 * small. The cases build vectors from literal runs and explicit matches, pass them through Add and
 * Expand, and compare token by token. The byte count is tested separately, since a round trip
 * alone would not show a run stored literal by literal.
 */
#include "pack/encode/lz_compact_tokens.h"

#include <gtest/gtest.h>

#include <vector>

#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {
namespace {

constexpr uint32_t kFarthest = uint32_t{4} << 20;
const Token kLiteral{0, 0};

std::vector<Token> Literals(size_t count) { return std::vector<Token>(count, kLiteral); }

std::vector<Token> Join(std::initializer_list<std::vector<Token>> parts) {
  std::vector<Token> joined;
  for (const std::vector<Token>& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The size check is an ASSERT because the loop indexes both vectors by the expected size. Its
// failure leaves this helper only, not the calling test.
void ExpectSame(const std::vector<Token>& expected, const std::vector<Token>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(expected[k].length, actual[k].length) << "token " << k;
    EXPECT_EQ(expected[k].distance, actual[k].distance) << "token " << k;
  }
}

TEST(CompactTokens, EdgeTokensComeBackAsTheyWent) {
  struct Case {
    const char* name;
    std::vector<Token> tokens;
  };
  // 63 needs six bits, seven with the kind bit, which fill one 7-bit group; 64 needs eight and so
  // a second group.
  const Case cases[] = {
      {"nothing", {}},
      {"one literal", Literals(1)},
      // The run's count takes one more byte from 64 literals on.
      {"63 literals", Literals(63)},
      {"64 literals", Literals(64)},
      {"a region of literals", Literals(size_t{1} << 20)},
      {"shortest nearest match", {{2, 1}}},
      {"longest match at the farthest distance", {{LONGEST_MATCH, kFarthest}}},
      {"fields that neighbour each other", {{LONGEST_MATCH, 1}, {2, kFarthest}, {0x5555 & LONGEST_MATCH, 0x2AAAAA}}},
      {"literals between and around matches",
       Join({Literals(3), {{LONGEST_MATCH, kFarthest}, {4, 2}}, Literals(200), {{3, 7}}, Literals(1)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompactTokens compact;
    compact.Add(c.tokens);
    // Trim runs before Expand so that any token it lost would show in the comparison.
    compact.Trim();
    std::vector<Token> expanded;
    compact.Expand(expanded);
    ExpectSame(c.tokens, expanded);
    EXPECT_EQ(c.tokens.size(), compact.Count());
  }
}

TEST(CompactTokens, HoldsLiteralRunsAsCountsAndMatchesInFiveBytes) {
  CompactTokens compact;
  // The last literal costs a byte of its own, because the match ends the first run.
  compact.Add(Join({Literals(size_t{1} << 20), {{LONGEST_MATCH, kFarthest}}, Literals(1)}));
  // 2^20 literals: a count of 22 bits (with the kind bit) in four 7-bit groups.
  EXPECT_EQ(4u + 5u + 1u, compact.Bytes());
}

TEST(CompactTokens, AddedPartsExpandInOrderAfterWhatTheListHeld) {
  const std::vector<Token> first = Join({Literals(5), {{9, 300}}});
  const std::vector<Token> second = Join({Literals(2), {{2, 1}}, Literals(70)});
  CompactTokens compact;
  compact.Add(first);
  compact.Add(second);
  std::vector<Token> expanded = {{7, 7}};  // Expand appends
  compact.Expand(expanded);
  ExpectSame(Join({{{7, 7}}, first, second}), expanded);
}

}  // namespace
}  // namespace vzn::lz
