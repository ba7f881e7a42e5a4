#pragma once
// Which entries an operation concerns: name patterns with '*' and '?' in an
// include and an optional exclude list, and an optional filter on attributes,
// dates and sizes.
#include <cstdint>

#include "archive/entry_list.h"
#include "archive/entry_record.h"

namespace vzn {

// EntryFilter::criteria bits; every criterion that is set must pass.
constexpr uint32_t FILTER_ATTRIBUTES = 0x01;    // every required attribute is set
constexpr uint32_t FILTER_DATE_BEFORE = 0x02;   // dosTime < secondDate
constexpr uint32_t FILTER_DATE_AFTER = 0x04;    // dosTime > firstDate
constexpr uint32_t FILTER_DATE_BETWEEN = 0x08;  // secondDate < dosTime < firstDate
constexpr uint32_t FILTER_SIZE_BELOW = 0x10;    // unpackedSize < secondSize
constexpr uint32_t FILTER_SIZE_ABOVE = 0x20;    // unpackedSize > firstSize
constexpr uint32_t FILTER_SIZE_BETWEEN = 0x40;  // secondSize < unpackedSize < firstSize

// Indexes of EntryFilter::attributeSwitches, in the order callers supply them.
enum FilterSwitch {
  SWITCH_ARCHIVE,
  SWITCH_READONLY,
  SWITCH_SYSTEM,
  SWITCH_HIDDEN,
  SWITCH_COMPRESSED,
  SWITCH_ENCRYPTED,
  SWITCH_OFFLINE,
  SWITCH_REPARSE_POINT,
  SWITCH_SPARSE,
  SWITCH_TEMPORARY,
  FILTER_SWITCH_COUNT
};

struct EntryFilter {
  uint32_t criteria;
  uint32_t attributeSwitches[FILTER_SWITCH_COUNT];  // 1: the attribute is required
  int32_t firstDate;   // DOS date in the high half, time in the low half
  int32_t secondDate;
  int64_t firstSize;
  int64_t secondSize;
};

// '?' matches one byte; '*' skips any bytes up to one that equals the pattern
// byte after it ('?' there: any byte), which is taken literally even when it
// is '*' or '?'. "*" and "*.*" match any rest of the text. Case is compared
// exactly: callers upper-case both sides.
bool WildcardMatch(const char* text, const char* pattern);
// upperName: an entry name in upper case. A pattern whose file part begins
// with '*' also reaches into the subdirectories of its directory part; any
// other concerns the one directory it names. Null or empty lists match nothing.
bool MatchesPatternList(const char* upperName, const EntryList* list);

// The selection state that the archive object keeps between SetFilter calls.
class EntrySelector {
 public:
  // Copies the filter, or clears it when given null.
  void SetFilter(const EntryFilter* filter);
  bool PassesFilter(const EntryRecord& record) const;
  // The record's name against include (required) and exclude (optional)
  // patterns, case folded, then the filter.
  bool SelectEntry(const EntryRecord& record, const EntryList* include,
                   const EntryList* exclude) const;

 private:
  EntryFilter filter_ = {};
  bool filterSet_ = false;
  uint32_t requiredAttributes_ = 0;
};

}  // namespace vzn
