/*
 * Feeds hand-built performance data to the process walk and checks the names it reports.
 * PerformanceData builds a well-formed block, and tests then cut it short or patch single fields;
 * Names runs the walk over the first bytes of it and gathers the names through the Collect
 * callback. The last test covers the search for the index of the "Process" object in a
 * multi-string of counter names, which needs no such block.
 */
#include "sys/performance_processes_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winperf.h>

#include <cstring>
#include <string>
#include <vector>

namespace vzn {
namespace {

// A performance data block with one object and the given instance names, laid
// out as the system lays it out: header, object with counter definitions,
// then each instance definition with its name, followed by its counter block.
class PerformanceData {
 public:
  explicit PerformanceData(const std::vector<std::string>& names) {
    PERF_DATA_BLOCK block = {};
    // The signature field holds four wide characters, so the literal's terminator is left out.
    std::memcpy(block.Signature, L"PERF", sizeof block.Signature);
    block.HeaderLength = sizeof block + 16;  // the system name follows the header
    Append(block);
    // Fills the gap up to HeaderLength with zeros, so that the object starts where the header
    // says.
    bytes_.resize(block.HeaderLength);
    objectOffset_ = bytes_.size();
    PERF_OBJECT_TYPE object = {};
    // SetFirstInstanceField adds the same 40 bytes to find the first instance; the two must change
    // together.
    object.DefinitionLength = sizeof object + 40;  // two counter definitions
    object.NumInstances = static_cast<LONG>(names.size());
    Append(object);
    bytes_.resize(objectOffset_ + object.DefinitionLength);
    for (const std::string& name : names) AppendInstance(name);
  }

  void SetInstanceCount(LONG count) {
    // Copied bytewise because the position in the byte vector need not be aligned for the type.
    std::memcpy(&bytes_[objectOffset_ + offsetof(PERF_OBJECT_TYPE, NumInstances)], &count,
                sizeof count);
  }
  // Patches a field of the first instance definition.
  void SetFirstInstanceField(size_t fieldOffset, DWORD value) {
    const size_t first = objectOffset_ + sizeof(PERF_OBJECT_TYPE) + 40;
    std::memcpy(&bytes_[first + fieldOffset], &value, sizeof value);
  }

  std::vector<uint8_t> bytes_;

 private:
  template <typename Record>
  void Append(const Record& record) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    bytes_.insert(bytes_.end(), raw, raw + sizeof record);
  }

  void AppendInstance(const std::string& name) {
    std::wstring wide(name.begin(), name.end());
    const DWORD nameBytes = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
    PERF_INSTANCE_DEFINITION instance = {};
    instance.NameOffset = sizeof instance;
    instance.NameLength = nameBytes;
    // Rounded up to a multiple of 8. For "setup" the name takes 12 bytes with its NUL, and 24 + 12
    // = 36 becomes 40.
    instance.ByteLength = (sizeof instance + nameBytes + 7) & ~7u;
    const size_t start = bytes_.size();
    Append(instance);
    const auto* raw = reinterpret_cast<const uint8_t*>(wide.c_str());
    bytes_.insert(bytes_.end(), raw, raw + nameBytes);
    bytes_.resize(start + instance.ByteLength);
    PERF_COUNTER_BLOCK counters = {};
    // The length covers the block's own header and the 12 bytes of counter data appended after it;
    // the next instance begins right behind them.
    counters.ByteLength = sizeof counters + 12;
    Append(counters);
    bytes_.resize(bytes_.size() + 12);
  }

  size_t objectOffset_ = 0;
};

struct Visited {
  std::vector<std::string> names;
  // The default lets the walk run to its end.
  size_t stopAt = SIZE_MAX;
};

// Records the name before deciding whether to go on, so the name that stops the walk is also in
// the list.
bool Collect(const char* name, void* context) {
  auto& visited = *static_cast<Visited*>(context);
  visited.names.push_back(name);
  return visited.names.size() < visited.stopAt;
}

std::vector<std::string> Names(const std::vector<uint8_t>& bytes, size_t size) {
  // An exactly sized copy: nothing past it belongs to the data.
  std::vector<uint8_t> data(bytes.begin(), bytes.begin() + size);
  Visited visited;
  const int visitedCount =
      VisitPerformanceProcesses(data.data(), static_cast<uint32_t>(size), Collect, &visited);
  // The returned count must equal the number of callbacks made.
  EXPECT_EQ(visitedCount, static_cast<int>(visited.names.size()));
  return visited.names;
}

using Strings = std::vector<std::string>;

TEST(PerformanceProcessesTest, ListsTheInstanceNames) {
  const Strings names = {"System", "setup", "my.setup", "explorer"};
  const PerformanceData data(names);
  EXPECT_EQ(Names(data.bytes_, data.bytes_.size()), names);

  Visited visited;
  // The second callback returns false, and the visit that stopped the walk still counts, hence 2.
  visited.stopAt = 2;
  EXPECT_EQ(VisitPerformanceProcesses(data.bytes_.data(), static_cast<uint32_t>(data.bytes_.size()),
                                      Collect, &visited),
            2);
}

TEST(PerformanceProcessesTest, TakesAtMost255Instances) {
  const PerformanceData data(Strings(300, "p"));
  EXPECT_EQ(Names(data.bytes_, data.bytes_.size()).size(), 255u);
}

TEST(PerformanceProcessesTest, OtherDataIsAnEmptyTable) {
  PerformanceData data({"setup"});
  std::vector<uint8_t> wrongSignature = data.bytes_;
  wrongSignature[0] = 'Q';
  EXPECT_TRUE(Names(wrongSignature, wrongSignature.size()).empty());
  // One byte short of a whole header.
  EXPECT_TRUE(Names(data.bytes_, sizeof(PERF_DATA_BLOCK) - 1).empty());
  // This constant is -1: read as an unsigned count it would be huge.
  data.SetInstanceCount(PERF_NO_INSTANCES);
  EXPECT_TRUE(Names(data.bytes_, data.bytes_.size()).empty());
}

// Data cut anywhere gives a prefix of the names (a cut name reads as
// "unknown") and never reaches past the end.
TEST(PerformanceProcessesTest, CutDataGivesAPrefix) {
  const Strings names = {"System", "setup", "explorer"};
  const PerformanceData data(names);
  for (size_t size = 0; size <= data.bytes_.size(); ++size) {
    const Strings got = Names(data.bytes_, size);
    ASSERT_LE(got.size(), names.size()) << size;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i] == names[i] || (i + 1 == got.size() && got[i] == "unknown"))
          << size << ": " << got[i];
  }
}

TEST(PerformanceProcessesTest, BadLengthsStopTheWalk) {
  PerformanceData zeroLength({"setup", "other"});
  // The name is reported before the length is used to step on; a step of zero would visit the same
  // instance again and again.
  zeroLength.SetFirstInstanceField(offsetof(PERF_INSTANCE_DEFINITION, ByteLength), 0);
  EXPECT_EQ(Names(zeroLength.bytes_, zeroLength.bytes_.size()), Strings{"setup"});

  PerformanceData farName({"setup", "other"});
  // The name lies far outside the data and reads as "unknown", but the instance's own length is
  // intact, so the walk still reaches "other".
  farName.SetFirstInstanceField(offsetof(PERF_INSTANCE_DEFINITION, NameOffset), 0x7FFFFFF0);
  EXPECT_EQ(Names(farName.bytes_, farName.bytes_.size()), (Strings{"unknown", "other"}));

  PerformanceData longName({"setup"});
  // Added in 32 bits, offset 24 and this length would wrap to 8 and seem to fit.
  longName.SetFirstInstanceField(offsetof(PERF_INSTANCE_DEFINITION, NameLength), 0xFFFFFFF0);
  EXPECT_EQ(Names(longName.bytes_, longName.bytes_.size()), Strings{"unknown"});
}

TEST(PerformanceProcessesTest, FindsTheProcessObjectIndex) {
  struct Case {
    std::string counters;  // the multi-string, with its NULs
    bool found;
    const char* index;
  };
  using namespace std::string_literals;
  // The strings hold index and name in turn. Literals are split where a digit follows a NUL, since
  // "\0232" would be read as an octal escape; the s suffix keeps the embedded NULs in the length.
  const Case cases[] = {
      {"1\0" "1847\0" "2\0System\0" "230\0Process\0" "232\0Thread\0\0"s, true, "230"},
      {"230\0PROCESS\0\0"s, true, "230"},
      {"230\0process"s, true, "230"},  // the last name without its terminator
      {"230\0Processes\0\0"s, false, ""},
      {"Process\0\0"s, false, ""},      // nothing before it
      {"1\0System\0\0" "230\0Process\0"s, false, ""},  // the list ends at the empty string
      {"123456789012345678\0Process\0"s, false, ""},     // an index too long for the buffer
  };
  for (const Case& c : cases) {
    // Holds 15 characters and a NUL, too few for the 18-digit index in the last case.
    char index[16] = "unchanged";
    EXPECT_EQ(FindProcessObjectIndex(c.counters.data(), c.counters.size(), index, sizeof index),
              c.found)
        << c.counters;
    if (c.found) {
      EXPECT_STREQ(index, c.index);
    }
  }
}

}  // namespace
}  // namespace vzn
