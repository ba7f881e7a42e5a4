/*
 * Looks up one value in an INI file by loading the whole file into memory and scanning it line by
 * line. ReadProfileString owns the loaded block; the helpers pass around Spans that point into it,
 * so trimming and unquoting move pointers and copy nothing. The value found is copied to the
 * caller's buffer before the block is freed.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "sys/native_path.h"
#include "sys/profile.h"

namespace vzn {

namespace {

// A half-open range without a terminator: end is one past the last character, and begin == end is
// empty.
struct Span {
  const char* begin;
  const char* end;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

Span Trim(Span text) {
  while (text.begin < text.end && IsBlank(*text.begin)) ++text.begin;
  while (text.end > text.begin && IsBlank(text.end[-1])) --text.end;
  return text;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Both must end together: the last test rejects a text that is only the beginning of name.
bool SameName(Span text, const char* name) {
  for (const char* p = text.begin; p < text.end; ++p, ++name)
    if (*name == '\0' || LowerAscii(*p) != LowerAscii(*name)) return false;
  return *name == '\0';
}

// Removes one matching pair only; a lone quote fails the length test and stays.
Span DropQuotes(Span value) {
  const ptrdiff_t length = value.end - value.begin;
  if (length >= 2 && (*value.begin == '"' || *value.begin == '\'') && value.end[-1] == *value.begin)
    return Span{value.begin + 1, value.end - 1};
  return value;
}

// A "[name]" line: true when it names the section looked for.
bool IsWantedSection(Span line, const char* section) {
  // Searches backwards for the last ']', so "[a]b] x" names the section "a]b" and the rest is
  // ignored.
  const char* close = line.end;
  while (close > line.begin && close[-1] != ']') --close;
  return close > line.begin + 1 && SameName(Trim(Span{line.begin + 1, close - 1}), section);
}

// The file's text is searched line by line; the first matching key wins.
bool FindValue(Span text, const char* section, const char* key, Span* value) {
  // Keys ahead of the first section line are skipped. A section that appears twice is searched
  // both times.
  bool inSection = false;
  for (const char* next = text.begin; next < text.end;) {
    const char* newline = static_cast<const char*>(std::memchr(next, '\n', text.end - next));
    const char* lineEnd = newline != nullptr ? newline : text.end;
    const Span line = Trim(Span{next, lineEnd});
    next = lineEnd + (newline != nullptr ? 1 : 0);
    if (line.begin == line.end) continue;
    if (*line.begin == '[') {
      inSection = IsWantedSection(line, section);
      continue;
    }
    if (!inSection) continue;
    // The first '=' separates, so "a=b=c" gives a the value "b=c"; a line without one is a key
    // with an empty value.
    const char* equals = static_cast<const char*>(std::memchr(line.begin, '=', line.end - line.begin));
    if (!SameName(Trim(Span{line.begin, equals != nullptr ? equals : line.end}), key)) continue;
    *value = equals != nullptr ? DropQuotes(Trim(Span{equals + 1, line.end})) : Span{line.end, line.end};
    return true;
  }
  return false;
}

// The whole file in one block that the caller frees; null when it cannot be read.
char* ReadWholeFile(const char* fileName, size_t* size) {
  char systemPath[PATH_MAX];
  if (!ToSystemPath(fileName, systemPath, sizeof systemPath)) return nullptr;
  const int fd = open(systemPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  char* text = nullptr;
  // An empty file still gets one byte, because a null text means failure to the caller.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    text = static_cast<char*>(std::malloc(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 1));
  size_t done = 0;
  while (text != nullptr && done < static_cast<size_t>(info.st_size)) {
    const ssize_t got = read(fd, text + done, static_cast<size_t>(info.st_size) - done);
    // If the file shrank after fstat, reading ends early and done gives the real size.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  close(fd);
  *size = done;
  return text;
}

Span SkipByteOrderMark(Span text) {
  // Left in place, the mark would hide a '[' at the start of the first line.
  if (text.end - text.begin >= 3 && std::memcmp(text.begin, "\xEF\xBB\xBF", 3) == 0) text.begin += 3;
  return text;
}

}  // namespace

size_t ReadProfileString(const char* section, const char* key, char* out, size_t capacity,
                         const char* fileName) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  size_t size = 0;
  char* text = ReadWholeFile(fileName, &size);
  if (text == nullptr) return 0;
  Span value;
  size_t length = 0;
  if (FindValue(SkipByteOrderMark(Span{text, text + size}), section, key, &value)) {
    length = static_cast<size_t>(value.end - value.begin);
    // Leaves room for the terminator: with capacity 4, "setup" is stored as "set" and 3 is
    // returned.
    if (length > capacity - 1) length = capacity - 1;
    std::memcpy(out, value.begin, length);
    out[length] = '\0';
  }
  std::free(text);
  return length;
}

}  // namespace vzn
