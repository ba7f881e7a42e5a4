/*
 * Pins down how result codes become exit codes, final-message entries and descriptions, and how a
 * run keeps its failure. Tables of literal numbers and texts are compared with the lookup
 * functions, so a changed row in the real table shows up here. A separate walk over
 * RESULT_CODE_TABLE checks that its codes are distinct, and the last test covers the precedence
 * rule of RecordFailure.
 */
#include "sys/result_code.h"

#include <gtest/gtest.h>

#include <string>

namespace vzn {
namespace {

TEST(ExitCodeFor, FollowsTheTable) {
  const struct {
    ResultCode code;
    int exitCode;
  } cases[] = {
      {0, 0},     {5, 5},     {8, 7},     {101, 6},    {106, 8},    {2926, 9},    {8908, 8},
      {9001, 8},  {9960, 4},  {9961, 8},  {9962, 4},   {9963, 8},   {9964, 4},    {9977, 8},
      {10000, 3}, {32770, 8}, {32773, 8}, {2, 5},      {3, 5},      {4, 5},       {6, 5},
      {15, 5},    {18, 5},    {100, 5},   {103, 5},    {104, 5},    {105, 5},     {150, 5},
      {151, 5},   {152, 5},   {156, 5},   {157, 5},    {158, 5},    {160, 5},     {161, 5},
      {1, 8},     {7, 8},     {102, 8},   {153, 8},    {159, 8},    {162, 8},     {-1, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(ExitCodeFor(c.code), c.exitCode) << "code " << c.code;
}

// The table as each layer relies on it: the installer's final-message entry
// (by number, as the language tables hold them), vzn's error line and the
// exit status.
TEST(ResultCodeTable, EveryCodeKeepsItsTextsAndExitCode) {
  // A finalMessageEntry of -1 expects that the code has no entry number. The three results are
  // independent: 9963 and 9965 are both described as "failed" and both exit with 8, yet 9965 alone
  // of the two has an entry, 37.
  const struct {
    ResultCode code;
    int exitCode;
    int finalMessageEntry;
    const char* description;
  } cases[] = {
      {0, 0, -1, "failed"},
      {2, 5, -1, "file not found"},
      {3, 5, -1, "folder not found"},
      {5, 5, 36, "cannot open, create or remove a file or folder"},
      {8, 7, 38, "not enough memory"},
      {101, 6, 41, "cannot write: the disk is full"},
      {106, 8, 43, "failed"},
      {2926, 9, 42, "stopped"},
      {8908, 8, -1, "an entry would overwrite the archive itself"},
      {9001, 8, -1, "directory encryption needs an encryption kind"},
      {9008, 8, -1, "the archive's signature block is malformed"},
      {9009, 8, -1, "the archive's signature does not match its contents"},
      {9032, 8, -1, "the archive's signature is too long"},
      {9034, 8, -1, "the archive's signature cannot be checked"},
      {9500, 8, -1, "an entry has an unknown version or kind of encryption"},
      {9951, 8, -1, "an entry continues from a previous volume: start with the first volume"},
      {9952, 8, -1, "the next volume is missing"},
      {9960, 4, -1, "an entry uses an unknown method"},
      {9961, 8, 40, "wrong password or damaged encrypted entry"},
      {9962, 4, 35, "checksum mismatch"},
      {9963, 8, -1, "failed"},
      {9964, 4, 39, "invalid or damaged data"},
      {9965, 8, 37, "failed"},
      {9966, 8, 37, "failed"},
      {9968, 8, 37, "failed"},
      {9970, 8, 37, "failed"},
      {9977, 8, 37, "not a VZN archive"},
      {10000, 3, -1, "failed"},
      {32770, 8, -1, "the operation is not supported"},
      {32773, 8, -1, "invalid arguments"},
      {-1, 8, -1, "failed"},
  };
  for (const auto& c : cases) {
    // Adds the code to the message of whichever of the three checks fails, since their own output
    // would not tell the row.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ExitCodeFor(c.code), c.exitCode);
    EXPECT_EQ(FinalMessageEntryFor(c.code), c.finalMessageEntry);
    EXPECT_EQ(std::string(DescribeResult(c.code)), c.description);
  }
}

// Looks up the code of each row and expects that row's own index. If rows 3 and 7 shared a code,
// both lookups would give the same index and at least one comparison would fail.
TEST(ResultCodeTable, NoCodeHasTwoRows) {
  for (size_t row = 0; row < RESULT_CODE_COUNT; ++row)
    EXPECT_EQ(FindResultCode(RESULT_CODE_TABLE[row].code), row) << RESULT_CODE_TABLE[row].code;
}

TEST(RecordFailure, TheFirstFailureStandsUnlessAStopReplacesIt) {
  // A recorded 0 means that nothing has failed yet, so the next failure is taken. After that the
  // value stays, except that 2926 replaces it: 9962 then 2926 gives 2926, while 2926 then 9964
  // stays 2926.
  const struct {
    ResultCode recorded;
    ResultCode failure;
    ResultCode after;
  } cases[] = {
      {0, 9964, 9964},    {9964, 5, 9964},       {5, 9964, 5},           {9962, 2926, 2926},
      {2926, 9964, 2926}, {0, 2926, 2926},       {101, 9962, 101},
  };
  for (const auto& c : cases) {
    // RecordFailure changes its first argument in place, so each case works on a fresh copy and
    // the table stays intact for the message.
    int32_t recorded = c.recorded;
    RecordFailure(recorded, c.failure);
    EXPECT_EQ(recorded, c.after) << c.recorded << " then " << c.failure;
  }
}

}  // namespace
}  // namespace vzn
