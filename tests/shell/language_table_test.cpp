/*
 * Feeds generated language texts to the table loader and checks which ones it accepts and how
 * their values come out: trimmed, cut to a length, or with backslash marks turned into control
 * characters. A test passes its text through Load, which hands it to a shared helper with the
 * fixture's folder and table, and then reads entries back with LanguageText. The last test loads
 * the shipped tables instead and compares their conversions with a list of arguments.
 */
#include "shell/language_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/entry_format.h"
#include "shell/shell_test_support.h"

namespace vzn {
namespace {

using testing::MakeLanguageText;

class LanguageTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }

  bool Load(const std::string& text) { return testing::LoadLanguageTableFrom(folder_, table_, text); }

  testing::TempFolder folder_;
  LanguageTable table_;
};

TEST_F(LanguageTableTest, LoadsEveryEntryByItsKey) {
  ASSERT_TRUE(Load(MakeLanguageText({{5, "  &Installieren  "}})));
  EXPECT_STREQ(LanguageText(table_, 0), "Entry 0");
  EXPECT_STREQ(LanguageText(table_, 5), "&Installieren");
  EXPECT_STREQ(LanguageText(table_, TEXT_SIGNATURE), "%s %s %s %s");
  EXPECT_STREQ(LanguageText(table_, 73), "Entry 73");
  // 73 is the highest key in use; the index after it yields an empty text, not an error.
  EXPECT_STREQ(LanguageText(table_, 74), "");
  // A second load replaces the first.
  ASSERT_TRUE(Load(MakeLanguageText({{5, "&Install"}})));
  EXPECT_STREQ(LanguageText(table_, 5), "&Install");
}

TEST_F(LanguageTableTest, RejectsIncompleteTablesAndBadSignatureTexts) {
  // The cases that cut valid from "[data]" on keep its entries complete, so only the description
  // part can cause the refusal.
  const std::string valid = MakeLanguageText();
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"key 73 missing, though never shown", MakeLanguageText({}, 73)},
      {"key 0 missing", MakeLanguageText({}, 0)},
      {"a value of blanks only", MakeLanguageText({{12, "   \t "}})},
      {"language name empty", "[description]\n0=\n" + valid.substr(valid.find("[data]"))},
      {"no description section", valid.substr(valid.find("[data]"))},
      {"three texts in the signature text", MakeLanguageText({{TEXT_SIGNATURE, "%s %s %s"}})},
      {"five texts in the signature text", MakeLanguageText({{TEXT_SIGNATURE, "%s %s %s %s %s"}})},
  };
  for (const auto& c : cases) EXPECT_FALSE(Load(c.text)) << c.name;
  EXPECT_FALSE(LoadLanguageTable(table_, folder_.Path("missing.txt").c_str()));
}

TEST_F(LanguageTableTest, CountsEveryPercentSignBeforeS) {
  // printf would take %% as a plain percent sign and count three conversions, but the load check
  // finds four pairs of % and s, which is the number it wants.
  EXPECT_TRUE(Load(MakeLanguageText({{TEXT_SIGNATURE, "%%s %s %s %s"}})));
}

TEST_F(LanguageTableTest, CutsValuesAt2047Characters) {
  ASSERT_TRUE(Load(MakeLanguageText({{10, std::string(3000, 'v')}})));
  EXPECT_EQ(std::strlen(LanguageText(table_, 10)), 2047u);
}

TEST_F(LanguageTableTest, TurnsBackslashNAndTIntoControlCharacters) {
  // A backslash does not protect the next one: in a\\nb the first stays and the second forms a
  // line break with the n. \r and a backslash at the end stay as they are.
  const struct {
    const char* value;
    const char* entry;
  } cases[] = {
      {"a\\nb", "a\r\nb"},     {"a\\tb", "a\tb"},         {"a\\rb", "a\\rb"},
      {"a\\\\nb", "a\\\r\nb"}, {"\\n\\t\\n", "\r\n\t\r\n"}, {"end\\", "end\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(Load(MakeLanguageText({{20, c.value}})));
    EXPECT_STREQ(LanguageText(table_, 20), c.entry);
  }
}

// The shipped tables load, and every printf-style entry takes exactly the
// arguments that the program passes.
TEST_F(LanguageTableTest, ShippedTablesLoadAndTakeTheirArguments) {
  const struct {
    int entry;
    // One letter per argument in order, s for a text and u for an unsigned number; an entry
    // missing from the list must take none.
    const char* kinds;
  } formatted[] = {
      {TEXT_FILE_PASSWORD, "s"}, {TEXT_DIRECTORY_PASSWORD, "s"}, {TEXT_NEW_VOLUME, "us"},
      {TEXT_SIGNATURE, "ssss"},  {TEXT_SETUP_NOT_STARTED, "s"},  {TEXT_OTHER_ERROR, "us"},
      {TEXT_MAIN_TITLE, "s"},
  };
  // These texts use inserts such as %1, which FormatInserts fills, so the printf comparison does
  // not apply to them.
  const int numberedInserts[] = {TEXT_OVERWRITE_HEADLINE, TEXT_FILE_DETAILS_BYTES, TEXT_FILE_DETAILS_KB};
  for (const char* name : {"de.ini", "en.ini"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(VZN_LANG_DIR) + name, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::ostringstream text;
    text << file.rdbuf();
    ASSERT_TRUE(Load(text.str()));
    for (int i = 0; i < LANGUAGE_ENTRY_COUNT; ++i) {
      const char* kinds = "";
      for (const auto& f : formatted)
        if (f.entry == i) kinds = f.kinds;
      bool numbered = false;
      for (int n : numberedInserts) numbered = numbered || n == i;
      if (!numbered) {
        EXPECT_TRUE(ConversionsMatch(LanguageText(table_, i), kinds)) << "entry " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vzn
