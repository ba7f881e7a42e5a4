/*
 * Checks the wording of the overwrite question: the size, date and time of a file, and which file
 * goes where. SetUp loads language texts with known patterns and formats SOME_TIME with the
 * program's own date functions, so that when_ fits the settings of the machine. The tests then
 * describe files built by File and compare the finished texts.
 */
#include "shell/overwrite_question.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/scripted_front_end.h"
#include "shell/shell_test_support.h"
#include "sys/date_format.h"

namespace vzn {
namespace {

using testing::TempFolder;

constexpr FileTime SOME_TIME = 133000000000000000ull;  // in 2022

class OverwriteQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    // In the details insert 1 is the date, 2 the time and 3 the size; in the headline insert 1 is
    // the file name.
    ASSERT_TRUE(testing::LoadLanguageTableFrom(
        folder_, table_, testing::MakeLanguageText({{TEXT_FILE_DETAILS_BYTES, "%3!d! bytes, %1 %2"},
                                            {TEXT_FILE_DETAILS_KB, "%3!d! KB, %1 %2"},
                                            {TEXT_OVERWRITE_HEADLINE, "Replace '%1'?"}})));
    char date[100], time[100];
    ASSERT_TRUE(FormatLocalDate(SOME_TIME, date, sizeof date));
    ASSERT_TRUE(FormatLocalTime(SOME_TIME, true, time, sizeof time));
    when_ = std::string(date) + " " + time;
  }

  static FindData File(const char* name, uint32_t sizeLow, uint32_t sizeHigh = 0) {
    FindData file = {};
    std::strcpy(file.fileName, name);
    file.sizeLow = sizeLow;
    file.sizeHigh = sizeHigh;
    file.lastWriteTime = SOME_TIME;
    return file;
  }

  TempFolder folder_;
  LanguageTable table_;
  std::string when_;
};

TEST_F(OverwriteQuestionTest, SizesBelowAKilobyteAreBytesAndWholeKilobytesAfter) {
  // Kilobytes are cut, not rounded: 1535 / 1024 gives 1, and 4294967295 / 1024 = 4194303.99 gives
  // 4194303.
  const struct {
    uint32_t sizeLow;
    uint32_t sizeHigh;
    const char* size;
  } cases[] = {{0, 0, "0 bytes"},     {1023, 0, "1023 bytes"},
               {1024, 0, "1 KB"},     {1535, 0, "1 KB"},
               {0xFFFFFFFF, 0, "4194303 KB"},
               {100, 1, "100 bytes"}};  // only the low 32 bits count
  for (const auto& c : cases) {
    char details[FILE_DETAILS_SIZE];
    FormatFileDetails(table_, File("a", c.sizeLow, c.sizeHigh), details);
    EXPECT_EQ(details, std::string(c.size) + ", " + when_) << c.sizeLow;
  }
}

TEST_F(OverwriteQuestionTest, TheQuestionNamesTheExistingFileAndDescribesBoth) {
  testing::ScriptedFrontEnd frontEnd;
  frontEnd.overwriteChoices = {OVERWRITE_CHOICE_REPLACE_ALL};
  // The existing file comes first and the new one second; swapped, the headline would name new.txt
  // and the sizes would change places.
  EXPECT_EQ(AskOverwriteQuestion(table_, frontEnd, File("old.txt", 2048), File("new.txt", 12)),
            OVERWRITE_CHOICE_REPLACE_ALL);
  ASSERT_EQ(frontEnd.overwriteQuestions.size(), 1u);
  EXPECT_EQ(frontEnd.Shown("overwrite")[0], "Replace 'old.txt'?");
  EXPECT_EQ(frontEnd.overwriteDetails[0], "2 KB, " + when_ + " | 12 bytes, " + when_);
  EXPECT_STREQ(frontEnd.overwriteQuestions[0].replaceAll, "Entry 22");
}

}  // namespace
}  // namespace vzn
