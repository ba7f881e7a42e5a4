/*
 * Checks how SplitShellWords cuts a command text into words and how it reports failure. Split
 * supplies the character storage and the pointer array, and turns the result into strings that can
 * be compared. One test covers quoting and backslashes, the other the exact limits of both
 * buffers.
 */
#include "sys/shell_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vzn {
namespace {

// The words of text, or {"(failed)"} when splitting fails.
std::vector<std::string> Split(const char* text, size_t capacity = 256, int maxWords = 16) {
  std::vector<char> storage(capacity);
  std::vector<const char*> words(static_cast<size_t>(maxWords));
  const int count = SplitShellWords(text, storage.data(), capacity, words.data(), maxWords);
  // A negative count is a failure. A count of 0 is a valid result and gives an empty list, so the
  // two stay distinct.
  if (count < 0) return {"(failed)"};
  return std::vector<std::string>(words.begin(), words.begin() + count);
}

using Words = std::vector<std::string>;

TEST(ShellWordsTest, SplitsAsAShellWould) {
  struct Case {
    const char* text;
    Words words;
  };
  const Case cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"one  two\tthree\nfour", {"one", "two", "three", "four"}},
      {"'two words' \"and three\"", {"two words", "and three"}},
      {"a'b c'd\"e f\"g", {"ab cde fg"}},  // quotes join into one word
      {"'' \"\" x", {"", "", "x"}},        // empty quotes still make words
      {"four\\ five \\'q\\' \\\\", {"four five", "'q'", "\\"}},
      {"'it\\s' \"a\\\"b\" \"c\\d\" \"\\\\\"", {"it\\s", "a\"b", "c\\d", "\\"}},
      {"\"$HOME `id` *\" $HOME ;|&", {"$HOME `id` *", "$HOME", ";|&"}},  // never expanded
      {"a\\\nb \"c\\\nd\"", {"ab", "cd"}},  // line continuations vanish
      {"end\\", {"end\\"}},                // a final backslash stands for itself
      {"'open", {"(failed)"}},
      {"\"open", {"(failed)"}},
      {"x \"a\\\"", {"(failed)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.words) << c.text;
}

TEST(ShellWordsTest, FailsInsteadOfOverrunning) {
  // Each word takes its length plus a terminator: 3 + 1 + 3 + 1 is exactly 8, while "abc defg"
  // needs 9.
  EXPECT_EQ(Split("abc def", 8), (Words{"abc", "def"}));
  EXPECT_EQ(Split("abc defg", 8), Words{"(failed)"}) << "no room for the last terminator";
  EXPECT_EQ(Split("a b c", 256, 3), (Words{"a", "b", "c"}));
  EXPECT_EQ(Split("a b c d", 256, 3), Words{"(failed)"});
  // An empty word still needs one byte for its terminator.
  EXPECT_EQ(Split("''", 1), Words{""});
  EXPECT_EQ(Split("'x'", 1), Words{"(failed)"});
}

}  // namespace
}  // namespace vzn
