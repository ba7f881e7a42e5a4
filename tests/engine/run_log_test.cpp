/*
 * Runs one log through a run with two entries at each of four levels, then checks which records it
 * kept and what they hold. The list has the run first, then the entries in the order they were
 * logged. Records are read after FinishLog has stored the final result and before ReleaseLog ends
 * the log.
 */
#include "archive/run_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vzn {
namespace {

// The pointers are borrowed from the log's own list, so use them only before ReleaseLog.
std::vector<const LogRecord*> Records(const RunLog& log) {
  std::vector<const LogRecord*> records;
  for (const EntryListNode* node = log.records->first; node != nullptr; node = node->next)
    records.push_back(static_cast<const LogRecord*>(node->item));
  return records;
}

bool HasTime(const SystemTime& time) { return time.year != 0; }

// Level 1 keeps the run only; level 2 adds entries; above 2 entries carry times.
TEST(RunLog, KeepsWhatItsLevelAsksFor) {
  for (int32_t level : {0, 1, 2, 3}) {
    RunLog* log = StartLog(5, level, "archive.vzn");
    ASSERT_NE(log, nullptr);
    NoteEntryStart(*log);
    LogEntry(*log, "dest\\a.txt", 0);
    LogEntry(*log, "dest\\b.txt", 9964);
    FinishLog(*log, 9964);
    const std::vector<const LogRecord*> records = Records(*log);
    // Level 0 gives three records as level 2 does, without entry times.
    ASSERT_EQ(records.size(), level == 1 ? 1u : 3u) << level;
    EXPECT_EQ(records[0]->kind, LOG_RECORD_RUN);
    EXPECT_STREQ(records[0]->text, "archive.vzn");
    EXPECT_EQ(records[0]->result, 9964);
    EXPECT_EQ(records[0]->operation, 5);
    EXPECT_TRUE(HasTime(records[0]->startTime));
    EXPECT_TRUE(HasTime(records[0]->endTime));
    if (records.size() == 3) {
      EXPECT_EQ(records[2]->kind, LOG_RECORD_ENTRY);
      EXPECT_STREQ(records[2]->text, "dest\\b.txt");
      EXPECT_EQ(records[2]->result, 9964);
      EXPECT_EQ(records[2]->level, level);
      EXPECT_EQ(HasTime(records[1]->startTime), level > 2) << level;
      EXPECT_EQ(HasTime(records[1]->endTime), level > 2) << level;
    }
    ReleaseLog(log);
  }
}

}  // namespace
}  // namespace vzn
