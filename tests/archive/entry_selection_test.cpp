/*
 * Checks how entries are chosen: by wildcard patterns, by include and exclude lists, and by a
 * filter on date, size and attributes. The iterative matcher is compared with a short recursive
 * statement of the same rule, first on a table, then on exhaustive and random input. SelectEntry
 * is tested with the names a walk reports, where case is folded and directory parts count. The
 * last tests set a filter on the selector, which stays in force for later calls until it is
 * replaced or cleared.
 */
#include "archive/entry_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace vzn {
namespace {

// Lets unique_ptr release a list, so that a test which ends at a failed assertion does not leak
// it.
struct ListRelease {
  void operator()(EntryList* list) const { ReleaseEntryList(list); }
};
using ListPtr = std::unique_ptr<EntryList, ListRelease>;

// The list copies each pattern, so the strings passed in need to live only until this returns.
ListPtr MakePatterns(const std::vector<const char*>& patterns) {
  ListPtr list(NewEntryList(LIST_KIND_PATTERNS));
  for (const char* pattern : patterns) EXPECT_EQ(AppendPattern(list.get(), pattern), 0);
  return list;
}

// The matching rule written out as it reads, recursion and all: the reference
// for the iterative matcher.
bool ReferenceMatch(const char* text, const char* pattern) {
  // Has to come before the general '*' case, which would demand a literal '.' and so reject
  // "README". It is tested at each recursion, so it also applies to the rest of "A*.*" once the
  // 'A' is matched.
  if (std::strcmp(pattern, "*.*") == 0) return true;
  if (pattern[0] == '*' && pattern[1] == '\0') return true;
  if (pattern[0] == '\0') return text[0] == '\0';
  if (pattern[0] == '*') {
    const char c = pattern[1];
    // Tries each place where the byte after the '*' occurs and matches the remainder from there.
    // For "*A" on "BA", 'B' is skipped, 'A' fits at index 1 and both remainders are empty, so it
    // matches. On "AB" the 'A' fits at index 0 but leaves "B" against an empty pattern, and no
    // other 'A' follows. Reading pattern + 2 stays inside the string because a lone '*' has
    // returned above.
    for (size_t i = 0; text[i] != '\0'; ++i)
      if ((text[i] == c || c == '?') && ReferenceMatch(text + i + 1, pattern + 2)) return true;
    return false;
  }
  // Pattern is left but no text. A lone "*" and "*.*", which may match nothing, were dealt with
  // earlier, so anything still here needs at least one byte.
  if (text[0] == '\0') return false;
  if (pattern[0] != '?' && pattern[0] != text[0]) return false;
  return ReferenceMatch(text + 1, pattern + 1);
}

TEST(WildcardMatchTest, Rules) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      // "*.*" and "*" as the whole rest match everything, a dot or not.
      {"README", "*.*", true},
      {"", "*.*", true},
      {"", "*", true},
      {"SETUP.EXE", "*", true},
      {"ALPHA", "A*.*", true},
      {"BETA", "A*.*", false},
      {"A", "A*.*", true},
      {"", "A*.*", false},
      // '?' matches exactly one byte.
      {"A", "?", true},
      {"", "?", false},
      {"AB", "?", false},
      {"AB", "A?", true},
      // '*' skips up to the byte after it, which is taken literally.
      {"A", "*A", true},
      {"BA", "*A", true},
      {"AB", "*A", false},
      {"README.TXT", "*.TXT", true},
      {"A.B.TXT", "*.TXT", true},
      {"READMETXT", "*.TXT", false},
      {"A*B", "**B", true},  // the '*' after a '*' is a literal '*'
      {"AXB", "**B", false},
      {"A*", "**", true},
      {"AB", "**", false},
      {"XB", "*?B", true},  // '?' after a '*' matches any byte, at least one
      {"B", "*?B", false},
      {"", "*?", false},
      {"X", "*?", true},
      // "*.*" counts only where an element begins and nothing follows.
      {"A", "*.*X", false},
      {"A.BX", "*.*X", true},
      {"A.B", "*.*X", false},
      {"AB", "**.*", false},  // a literal '*', a '.', then anything
      {"A*.B", "**.*", true},
      {"", "?*.*", false},
      {"A", "?*.*", true},
      // Everything else compares bytes exactly.
      {"", "", true},
      {"A", "", false},
      {"", "A", false},
      {"a", "A", false},
      {"AXBYBZC", "A*B*C", true},
      {"AXBYBZ", "A*B*C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\", pattern \"" + c.pattern + "\"");
    EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.matches);
    // Runs the reference on the same row, so a wrong expectation in the table is told apart from a
    // fault in the matcher.
    EXPECT_EQ(ReferenceMatch(c.text, c.pattern), c.matches) << "the table itself is wrong";
  }
}

// Every short pattern and text over a small alphabet, then random longer ones.
TEST(WildcardMatchTest, AgreesWithTheRecursiveRule) {
  // Builds all strings up to maxLength, shortest first, by adding each letter to each string of
  // the previous length. The range from begin to end is that previous length. The alphabet must
  // not be empty, or the last string would never grow and the loop would not end.
  const auto all = [](const std::string& alphabet, size_t maxLength) {
    std::vector<std::string> texts{""};
    for (size_t begin = 0; texts.back().size() < maxLength;) {
      const size_t end = texts.size();
      for (size_t i = begin; i < end; ++i)
        for (char c : alphabet) texts.push_back(texts[i] + c);
      begin = end;
    }
    return texts;
  };
  // Four letters and lengths 0 to 5 give 1 + 4 + 16 + 64 + 256 + 1024 = 1365 strings on each side,
  // about 1.86 million pairs. Both alphabets contain '*' and '.', so literal matches of these are
  // covered too.
  const std::vector<std::string> patterns = all("A.*?", 5);
  const std::vector<std::string> texts = all("AB.*", 5);
  for (const std::string& pattern : patterns)
    for (const std::string& text : texts)
      ASSERT_EQ(WildcardMatch(text.c_str(), pattern.c_str()),
                ReferenceMatch(text.c_str(), pattern.c_str()))
          << "text \"" << text << "\", pattern \"" << pattern << "\"";

  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(20050407);
  // Captures the generator by reference so that its state moves on between calls. The length is
  // drawn from 0 to maxLength inclusive, so empty texts and patterns occur as well.
  const auto make = [&random](const char* alphabet, size_t maxLength) {
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text) c = alphabet[random() % std::strlen(alphabet)];
    return text;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string pattern = make("AB.*?", 9);
    const std::string text = make("AB.", 12);
    ASSERT_EQ(WildcardMatch(text.c_str(), pattern.c_str()),
              ReferenceMatch(text.c_str(), pattern.c_str()))
        << "text \"" << text << "\", pattern \"" << pattern << "\"";
  }
}

// Patterns that make the recursive rule take exponential time end at once and
// keep the stack flat.
TEST(WildcardMatchTest, HostilePatternsEndQuickly) {
  // The loop below builds 134 pairs of "*A". The text has no 'B', so the recursive rule would try
  // every way of spreading 134 matches over 271 letters before giving up. With a 'B' added to the
  // text, the last pair can take the final 'A' and the match succeeds.
  const std::string text(271, 'A');
  std::string pattern;
  while (pattern.size() < 268) pattern += "*A";
  EXPECT_FALSE(WildcardMatch(text.c_str(), (pattern + "B").c_str()));
  EXPECT_TRUE(WildcardMatch((text + "B").c_str(), (pattern + "B").c_str()));
  // Each '?' needs a byte of its own, so 271 letters cannot satisfy 100000 of them even with a '*'
  // in front. The same questions match the long text exactly, at a length where one recursive call
  // per byte would need 100000 stack frames.
  const std::string questions(100000, '?');
  EXPECT_FALSE(WildcardMatch(text.c_str(), ("*" + questions).c_str()));
  const std::string longText(100000, 'A');
  EXPECT_TRUE(WildcardMatch(longText.c_str(), questions.c_str()));
}

// The names that the walk reports, with the patterns of the edge list.
TEST(SelectEntryTest, PatternsAgainstNames) {
  // The fourth name ends in a backslash and is therefore a directory, with an empty file part.
  const char* names[] = {"enu\\license.txt", "enu\\sub\\readme.txt", "license.txt", "Enu\\",
                         "setup.exe", "a"};
  struct Case {
    std::vector<const char*> include;
    const char* selected;  // one letter per name: y selected, n not
  };
  // A directory part also covers the folders below it: ENU\*.TXT selects enu\sub\readme.txt, while
  // ENU\SUB\* leaves enu\license.txt out. The letters follow the order of names, so a name added
  // there needs a letter in each row.
  const Case cases[] = {
      {{"*.*"}, "yyyyyy"},
      {{"*"}, "yyyyyy"},
      {{"/"}, "nnnnnn"},  // '/' means nothing to the matcher
      {{"ENU\\*.TXT"}, "yynnnn"},
      {{"LICENSE.TXT"}, "nnynnn"},
      {{"*.txt"}, "yyynnn"},  // case folded; no directory part reaches everywhere
      {{"enu\\License.TXT"}, "ynnnnn"},
      {{"ENU\\SUB\\*"}, "nynnnn"},
      {{"C:\\ENU\\*.TXT"}, "yynnnn"},  // the root is removed
      {{"ENU\\"}, "nnnynn"},           // the directory itself
      {{"*?"}, "yyynyy"},              // a directory's file part is empty
      {{"*a"}, "nnnnny"},
      {{"README.TXT", "SETUP.EXE"}, "nnnnyn"},
      {{"LICENSE.TXT", "ENU\\*"}, "yyyynn"},  // "*" takes the directory too
      {{}, "nnnnnn"},  // an empty list matches nothing
  };
  // One selector serves all cases, so anything it kept from an earlier name or list would disturb
  // a later result.
  EntrySelector selector;
  for (const Case& c : cases) {
    ListPtr include = MakePatterns(c.include);
    std::string selected;
    for (const char* name : names) {
      // Each name gets a new writable buffer, which makes it visible if the selector folds case in
      // place instead of in its own copy.
      char buffer[272];
      std::strcpy(buffer, name);
      EntryRecord record = {};
      record.name = buffer;
      selected += selector.SelectEntry(record, include.get(), nullptr) ? 'y' : 'n';
      EXPECT_STREQ(buffer, name) << "the record's name is left alone";
    }
    EXPECT_EQ(selected, c.selected)
        << "first pattern " << (c.include.empty() ? "(none)" : c.include[0]);
  }
}

TEST(SelectEntryTest, ExcludeWinsAndIncludeIsRequired) {
  EntrySelector selector;
  ListPtr everything = MakePatterns({"*.*"});
  ListPtr texts = MakePatterns({"*.TXT"});
  char name[272] = "enu\\license.txt";
  EntryRecord record = {};
  record.name = name;
  EXPECT_TRUE(selector.SelectEntry(record, everything.get(), nullptr));
  EXPECT_FALSE(selector.SelectEntry(record, everything.get(), texts.get()));
  // A missing include list selects nothing, just as an empty one does; selecting all takes an
  // explicit "*.*".
  EXPECT_FALSE(selector.SelectEntry(record, nullptr, nullptr));
  std::strcpy(name, "setup.exe");
  EXPECT_TRUE(selector.SelectEntry(record, everything.get(), texts.get()));
  EXPECT_FALSE(MatchesPatternList("SETUP.EXE", nullptr));
}

// Names and patterns up to the buffer size, and beyond it, stay in bounds.
TEST(SelectEntryTest, LongNamesAndPatterns) {
  EntrySelector selector;
  // 200 letters, a backslash and 70 letters make 271 bytes, which with the terminator fill the
  // 272-byte name buffer exactly.
  std::string longName(200, 'd');
  longName += "\\";
  longName += std::string(70, 'f');
  char buffer[272];
  std::strcpy(buffer, longName.c_str());
  EntryRecord record = {};
  record.name = buffer;
  ListPtr include = MakePatterns({(std::string(200, 'D') + "\\*").c_str()});
  EXPECT_TRUE(selector.SelectEntry(record, include.get(), nullptr));
  // Both patterns are far longer than a name buffer, one in its file part and one in its directory
  // part. Neither can match: the stars call for literal '*' bytes, which the name does not have,
  // and the directory is another one.
  const std::string stars(5000, '*');
  const std::string deep = std::string(1000, 'X') + "\\*";
  ListPtr tooLong = MakePatterns({stars.c_str(), deep.c_str()});
  EXPECT_FALSE(selector.SelectEntry(record, tooLong.get(), nullptr));
}

// The name stays null, which is enough for PassesFilter here; a test that goes on to SelectEntry
// has to set it first.
EntryRecord RecordWith(uint32_t dosTime, uint64_t size, uint32_t attributes) {
  EntryRecord record = {};
  record.dosTime = dosTime;
  record.unpackedSize = size;
  record.attributes = attributes;
  return record;
}

TEST(PassesFilterTest, ComparisonsAreStrictAndSigned) {
  struct Case {
    // Each row gives the filter's criteria and its four limits, then the entry's date and size.
    uint32_t criteria;
    int32_t firstDate, secondDate;
    int64_t firstSize, secondSize;
    uint32_t dosTime;
    uint64_t size;
    bool passes;
  };
  const uint32_t t = 0x328753C1;
  // The same date as a signed number, the type of the filter's limits. It is well inside the
  // positive range, so d + 1 and d - 1 cannot overflow.
  const auto d = static_cast<int32_t>(t);
  // AFTER and ABOVE compare with the first limit, BEFORE and BELOW with the second. BETWEEN turns
  // this round: the first limit is the upper one, so d + 1 and d - 1 enclose d, while a limit
  // equal to the value fails on either side. Unsigned values with the top bit set count as
  // negative, which is why 0x80000000 lies before date 0 and a size of 2 to the 63rd lies below 0.
  const Case cases[] = {
      {FILTER_DATE_BEFORE, 0, d, 0, 0, t, 0, false},  // equal is not before
      {FILTER_DATE_BEFORE, 0, d + 1, 0, 0, t, 0, true},
      {FILTER_DATE_AFTER, d, 0, 0, 0, t, 0, false},
      {FILTER_DATE_AFTER, d - 1, 0, 0, 0, t, 0, true},
      {FILTER_DATE_BETWEEN, d + 1, d - 1, 0, 0, t, 0, true},
      {FILTER_DATE_BETWEEN, d, d - 1, 0, 0, t, 0, false},
      {FILTER_DATE_BETWEEN, d + 1, d, 0, 0, t, 0, false},
      {FILTER_DATE_BEFORE, 0, 0, 0, 0, 0x80000000u, 0, true},  // a date after 2043 is negative
      {FILTER_SIZE_BELOW, 0, 0, 0, 100, t, 100, false},
      {FILTER_SIZE_BELOW, 0, 0, 0, 101, t, 100, true},
      {FILTER_SIZE_ABOVE, 0, 0, 100, 0, t, 100, false},
      {FILTER_SIZE_ABOVE, 0, 0, 99, 0, t, 100, true},
      {FILTER_SIZE_BETWEEN, 0, 0, 101, 99, t, 100, true},
      {FILTER_SIZE_BETWEEN, 0, 0, 100, 99, t, 100, false},
      {FILTER_SIZE_BETWEEN, 0, 0, 101, 100, t, 100, false},
      {FILTER_SIZE_BELOW, 0, 0, 0, 0, t, uint64_t{1} << 63, true},  // as a signed size
      {FILTER_SIZE_ABOVE, 0, 0, int64_t{1} << 32, 0, t, (uint64_t{1} << 32) + 1, true},
      {FILTER_DATE_AFTER | FILTER_SIZE_BELOW, d - 1, 0, 0, 100, t, 100, false},  // all must pass
      {FILTER_DATE_AFTER | FILTER_SIZE_BELOW, d - 1, 0, 0, 101, t, 100, true},
      {0, d, d, 0, 0, t, 0, true},  // no criterion set
  };
  EntrySelector selector;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "criteria " << c.criteria << ", limits " << c.firstDate
                                    << "/" << c.secondDate << " " << c.firstSize << "/"
                                    << c.secondSize);
    EntryFilter filter = {};
    filter.criteria = c.criteria;
    filter.firstDate = c.firstDate;
    filter.secondDate = c.secondDate;
    filter.firstSize = c.firstSize;
    filter.secondSize = c.secondSize;
    selector.SetFilter(&filter);
    EXPECT_EQ(selector.PassesFilter(RecordWith(c.dosTime, c.size, 0x20)), c.passes);
  }
}

TEST(PassesFilterTest, RequiredAttributes) {
  EntryFilter filter = {};
  filter.criteria = FILTER_ATTRIBUTES;
  filter.attributeSwitches[SWITCH_READONLY] = 1;
  filter.attributeSwitches[SWITCH_HIDDEN] = 1;
  // The system bit 0x04 is absent from all three records below, two of which pass, so a value of 2
  // sets no requirement.
  filter.attributeSwitches[SWITCH_SYSTEM] = 2;  // only 1 requires
  EntrySelector selector;
  selector.SetFilter(&filter);
  // 0x21 has read-only (0x01) but not hidden (0x02), and both are required. 0x23 has the two, and
  // 0x03 shows that bits nobody asked for, such as 0x20, may be missing.
  EXPECT_FALSE(selector.PassesFilter(RecordWith(0, 0, 0x21)));
  EXPECT_TRUE(selector.PassesFilter(RecordWith(0, 0, 0x23)));
  EXPECT_TRUE(selector.PassesFilter(RecordWith(0, 0, 0x03)));

  // Each switch stands for its attribute bit.
  const uint32_t bits[] = {0x20, 0x01, 0x04, 0x02, 0x800, 0x4000, 0x1000, 0x400, 0x200, 0x100};
  // The table above is indexed by switch number, so its order must follow the switch constants and
  // it needs an entry for each of them.
  for (int i = 0; i < FILTER_SWITCH_COUNT; ++i) {
    EntryFilter single = {};
    single.criteria = FILTER_ATTRIBUTES;
    single.attributeSwitches[i] = 1;
    selector.SetFilter(&single);
    EXPECT_TRUE(selector.PassesFilter(RecordWith(0, 0, bits[i]))) << i;
    // The opposite record has the other low 16 bits set and only this one clear, for example
    // 0xFFDF for switch 0. It must fail, so no other bit can stand in for the required one.
    EXPECT_FALSE(selector.PassesFilter(RecordWith(0, 0, 0xFFFF & ~bits[i]))) << i;
  }
}

TEST(PassesFilterTest, SelectEntryAppliesTheFilterUntilCleared) {
  EntryFilter filter = {};
  filter.criteria = FILTER_DATE_BEFORE;
  // Equal to the record's date, and as the comparison is strict the entry is rejected while the
  // filter is set.
  filter.secondDate = 0x328753C1;
  char name[272] = "license.txt";
  EntryRecord record = RecordWith(0x328753C1, 0, 0x20);
  record.name = name;
  ListPtr everything = MakePatterns({"*.*"});
  EntrySelector selector;
  EXPECT_TRUE(selector.SelectEntry(record, everything.get(), nullptr));
  selector.SetFilter(&filter);
  // Were the selector to look at this object again, the new limit would let the entry pass; it
  // must still be refused.
  filter.secondDate = 0x7FFFFFFF;  // the selector keeps its own copy
  EXPECT_FALSE(selector.SelectEntry(record, everything.get(), nullptr));
  // Null removes the filter, and the include list alone decides again.
  selector.SetFilter(nullptr);
  EXPECT_TRUE(selector.SelectEntry(record, everything.get(), nullptr));
}

}  // namespace
}  // namespace vzn
