// Names and patterns are worked on in copies of PATH_BUFFER_SIZE bytes; longer
// texts are cut to fit.
#include "archive/entry_selection.h"

#include <cstring>

#include "fs/path.h"
#include "sys/text.h"

namespace vzn {

// The attribute bit of each filter switch, in switch order.
constexpr uint32_t kSwitchAttributes[] = {0x20, 0x01, 0x04, 0x02, 0x800,
                                          0x4000, 0x1000, 0x400, 0x200, 0x100};
static_assert(sizeof kSwitchAttributes / sizeof kSwitchAttributes[0] == FILTER_SWITCH_COUNT,
              "one attribute bit per switch");

// A pattern is a row of elements: a '*' with the byte after it, or one byte.
// The position from which the rest matches any text: a last "*" or "*.*" that
// begins an element. Null when there is none.
static const char* AnyRest(const char* pattern) {
  for (const char* p = pattern;; p += p[0] == '*' ? 2 : 1) {
    if (p[0] == '*' && (p[1] == '\0' || std::strcmp(p, "*.*") == 0)) return p;
    if (p[0] == '\0') return nullptr;
  }
}

// The first byte from text on that the byte after a '*' matches, or null.
static const char* FindStarByte(const char* text, char wanted) {
  if (wanted == '?') return text[0] != '\0' ? text : nullptr;
  return std::strchr(text, wanted);
}

// A '*' with its byte is a skip of any length followed by one byte, so only
// the last '*' met ever needs another try: moving an earlier one on would
// leave a later one less text. Time stays within the product of the lengths
// and the stack stays flat whatever the pattern holds.
bool WildcardMatch(const char* text, const char* pattern) {
  const char* anyRest = AnyRest(pattern);
  const char* t = text;
  const char* p = pattern;
  const char* star = nullptr;     // the last '*' met
  const char* starByte = nullptr; // where its byte matched
  for (;;) {
    if (p == anyRest) return true;
    if (p[0] == '*') {
      star = p;
      starByte = FindStarByte(t, p[1]);
      if (starByte == nullptr) return false;
      t = starByte + 1;
      p += 2;
      continue;
    }
    if (p[0] == '\0') {
      if (t[0] == '\0') return true;
    } else if (t[0] != '\0' && (p[0] == '?' || p[0] == t[0])) {
      ++p;
      ++t;
      continue;
    }
    if (star == nullptr) return false;
    starByte = FindStarByte(starByte + 1, star[1]);
    if (starByte == nullptr) return false;
    t = starByte + 1;
    p = star + 2;
  }
}

static void CopyToBuffer(char* out, const char* text) {
  const size_t length = strnlen(text, PATH_CAPACITY);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// The directory part of path, root removed; buffer holds it.
static const char* DirectoryWithoutRoot(const char* path, char* buffer) {
  CopyDirectoryPart(path, buffer);
  return StripRoot(buffer);
}

static bool PatternMatches(const char* file, const char* directory, const char* pattern) {
  char upper[PATH_BUFFER_SIZE];
  char buffer[PATH_BUFFER_SIZE];
  CopyToBuffer(upper, pattern);
  UpperCaseText(upper);
  const char* patternFile = FileNamePart(upper);
  const char* patternDirectory = DirectoryWithoutRoot(upper, buffer);
  const bool directoryMatches =
      patternFile[0] == '*'
          ? std::strncmp(directory, patternDirectory, std::strlen(patternDirectory)) == 0
          : std::strcmp(directory, patternDirectory) == 0;
  return directoryMatches && WildcardMatch(file, patternFile);
}

bool MatchesPatternList(const char* upperName, const EntryList* list) {
  if (list == nullptr) return false;
  char buffer[PATH_BUFFER_SIZE];
  const char* file = FileNamePart(upperName);
  const char* directory = DirectoryWithoutRoot(upperName, buffer);
  for (const EntryListNode* node = list->first; node != nullptr; node = node->next)
    if (PatternMatches(file, directory, static_cast<const char*>(node->item))) return true;
  return false;
}

void EntrySelector::SetFilter(const EntryFilter* filter) {
  filterSet_ = filter != nullptr;
  filter_ = filterSet_ ? *filter : EntryFilter{};
  requiredAttributes_ = 0;
  for (int i = 0; i < FILTER_SWITCH_COUNT; ++i)
    if (filter_.attributeSwitches[i] == 1) requiredAttributes_ |= kSwitchAttributes[i];
}

// Dates compare as signed 32-bit numbers, sizes as signed 64-bit numbers.
bool EntrySelector::PassesFilter(const EntryRecord& record) const {
  if (!filterSet_) return true;
  const auto date = static_cast<int32_t>(record.dosTime);
  const auto size = static_cast<int64_t>(record.unpackedSize);
  const struct {
    uint32_t criterion;
    bool passes;
  } checks[] = {
      {FILTER_ATTRIBUTES, (record.attributes & requiredAttributes_) == requiredAttributes_},
      {FILTER_DATE_BEFORE, date < filter_.secondDate},
      {FILTER_DATE_AFTER, date > filter_.firstDate},
      {FILTER_DATE_BETWEEN, filter_.secondDate < date && date < filter_.firstDate},
      {FILTER_SIZE_BELOW, size < filter_.secondSize},
      {FILTER_SIZE_ABOVE, size > filter_.firstSize},
      {FILTER_SIZE_BETWEEN, filter_.secondSize < size && size < filter_.firstSize},
  };
  for (const auto& check : checks)
    if ((filter_.criteria & check.criterion) != 0 && !check.passes) return false;
  return true;
}

bool EntrySelector::SelectEntry(const EntryRecord& record, const EntryList* include,
                                const EntryList* exclude) const {
  char upper[PATH_BUFFER_SIZE];
  CopyToBuffer(upper, record.name != nullptr ? record.name : "");
  UpperCaseText(upper);
  if (!MatchesPatternList(upper, include)) return false;
  if (MatchesPatternList(upper, exclude)) return false;
  return PassesFilter(record);
}

}  // namespace vzn
