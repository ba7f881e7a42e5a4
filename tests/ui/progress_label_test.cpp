/*
 * Checks the text FormatProgressLabel writes into a buffer of PROGRESS_LABEL_SIZE chars, for names
 * that fit, an empty or null name and one that is too long.
 */
#include "ui/progress_label.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

TEST(ProgressLabelTest, NameAndPercentOrThePercentAlone) {
  const struct {
    const char* name;
    int32_t percent;
    const char* label;
  } cases[] = {
      {"setup.exe", 42, "setup.exe (42 %)"},
      {"", 0, " (0 %)"},  // an empty name keeps the form with the name
      {nullptr, 100, "100 %"},
  };
  for (const auto& c : cases) {
    char label[PROGRESS_LABEL_SIZE];
    FormatProgressLabel(label, c.name, c.percent);
    EXPECT_STREQ(label, c.label);
  }
}

TEST(ProgressLabelTest, LongNamesAreCut) {
  const std::string name(400, 'n');
  char label[PROGRESS_LABEL_SIZE];
  FormatProgressLabel(label, name.c_str(), 5);
  // One place stays for the terminating null; the percentage is lost with the cut tail.
  EXPECT_EQ(std::string(label), name.substr(0, PROGRESS_LABEL_SIZE - 1));
}

}  // namespace
}  // namespace vzn
