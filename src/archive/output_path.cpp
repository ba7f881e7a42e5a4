// Names come from the archive: they are checked whole before any part of
// them becomes a path.
#include "archive/output_path.h"

#include <cstring>

#include "fs/path.h"
#include "sys/text.h"

namespace vzn {

static bool IsDotsAndSpaces(const char* begin, const char* end) {
  for (const char* p = begin; p < end; ++p)
    if (*p != '.' && *p != ' ') return false;
  return true;
}

static bool IsWindowsForbidden(char c) {
  // The cast keeps bytes from 0x80 up out of the control range where char is signed. A zero byte
  // stops at the first test, since strchr would find the terminator of its set.
  return static_cast<unsigned char>(c) < 0x20 || std::strchr(":<>\"|?*", c) != nullptr;
}

static bool HasForbiddenCharacter(const char* begin, const char* end, NameRules rules) {
  if (rules != NameRules::Windows) return false;
  // NextChar steps by whole characters, so a later byte of a multibyte character is not taken for
  // a forbidden one.
  for (const char* p = begin; p < end; p = NextChar(p))
    if (IsWindowsForbidden(*p)) return true;
  return false;
}

static bool EqualsUpper(const char* text, size_t length, const char* upper) {
  // The text need not end at length, so strlen cannot measure it; equal lengths keep the loop
  // inside both. Only ASCII letters are folded.
  if (std::strlen(upper) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// Windows opens a device for these whatever extension follows, and ignores
// spaces before the extension. The digits include the superscripts, in the
// Western code page and in UTF-8.
static bool IsDeviceName(const char* begin, const char* end) {
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  static const char* const kNumbered[] = {"COM", "LPT"};
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                         "\xB9", "\xB2", "\xB3", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  // The first dot ends the tested part: "nul .tar.gz" shrinks to "nul", length 3, and matches.
  const char* stop = static_cast<const char*>(std::memchr(begin, '.', static_cast<size_t>(end - begin)));
  if (stop == nullptr) stop = end;
  while (stop > begin && stop[-1] == ' ') --stop;
  const size_t length = static_cast<size_t>(stop - begin);
  for (const char* device : kDevices)
    if (EqualsUpper(begin, length, device)) return true;
  // A prefix and a digit need at least four bytes. "com1" leaves one byte, which matches; "COM10"
  // leaves two that match no digit, so it counts as an ordinary name.
  if (length < 4) return false;
  for (const char* prefix : kNumbered) {
    if (!EqualsUpper(begin, 3, prefix)) continue;
    for (const char* digit : kDigits)
      if (length - 3 == std::strlen(digit) && std::memcmp(begin + 3, digit, length - 3) == 0) return true;
  }
  return false;
}

static bool IsContainedComponent(const char* begin, const char* end, NameRules rules) {
  if (begin == end || IsDotsAndSpaces(begin, end) || HasForbiddenCharacter(begin, end, rules)) return false;
  return rules != NameRules::Windows || !IsDeviceName(begin, end);
}

bool IsContainedName(const char* relative, NameRules rules) {
  if (relative[0] == '\\') return false;  // a root
  const char* p = relative;
  // Each pass checks one component and steps over one '\', so "a\b\" passes while "a\\b" meets an
  // empty component and fails. An empty name passes too, which is why BuildOutputPath refuses it
  // first.
  while (*p != '\0') {
    const char* begin = p;
    while (*p != '\0' && *p != '\\') p = NextChar(p);
    if (!IsContainedComponent(begin, p, rules)) return false;
    if (*p == '\\') ++p;
  }
  return true;
}

// The base path is compared without a closing '\' of its own.
static const char* WithoutBasePath(const char* name, const char* basePath) {
  size_t length = strnlen(basePath, PATH_CAPACITY);
  if (length > 0 && basePath[length - 1] == '\\') --length;
  // The byte after the prefix must be a separator: with base "docs", "docs\a.txt" becomes "a.txt"
  // but "docs2\a.txt" stays whole.
  if (length == 0 || std::strncmp(name, basePath, length) != 0 || name[length] != '\\') return name;
  return name + length + 1;
}

// After the last '\': FileNamePart would also cut at a ':', which a
// contained name holds only where it is an ordinary character.
static const char* LastComponent(const char* name) {
  // A directory's closing '\' leaves an empty result, so "a\b\" is joined as the destination
  // itself.
  const char* last = name;
  for (const char* p = name; *p != '\0'; p = NextChar(p))
    if (*p == '\\') last = p + 1;
  return last;
}

static bool JoinPath(const char* destination, const char* name, char* path) {
  const size_t folder = strnlen(destination, PATH_BUFFER_SIZE);
  const size_t separator = folder > 0 && *PrevChar(destination, destination + folder) != '\\' ? 1 : 0;
  const size_t nameLength = std::strlen(name);
  if (folder + separator + nameLength > PATH_CAPACITY) return false;
  std::memcpy(path, destination, folder);
  // Without a separator the name is copied from this same byte and overwrites the '\', if only
  // with its terminator.
  path[folder] = '\\';
  std::memcpy(path + folder + separator, name, nameLength + 1);
  return true;
}

int32_t BuildOutputPath(const char* name, const ExtractOptions& options, char* path, NameRules rules) {
  path[0] = '\0';
  const size_t length = strnlen(name, PATH_BUFFER_SIZE);
  if (length > PATH_CAPACITY) return RESULT_ACCESS_DENIED;
  char relative[PATH_BUFFER_SIZE];
  for (size_t i = 0; i <= length; ++i) relative[i] = name[i] == '/' ? '\\' : name[i];
  // A network name keeps the backslash after its share; one is dropped here.
  const char* whole = relative[0] == '\\' ? relative + 1 : relative;
  if (whole[0] == '\0' || !IsContainedName(whole, rules)) return RESULT_INVALID_DATA;
  // Both shapings only cut leading components off whole, so what remains has already been checked.
  const char* shaped = whole;
  if (options.pathMode == PATH_MODE_NAMES_ONLY)
    shaped = LastComponent(whole);
  else if (options.pathMode == PATH_MODE_STRIP_BASE)
    shaped = WithoutBasePath(whole, options.basePath);
  return JoinPath(options.destination, shaped, path) ? 0 : RESULT_ACCESS_DENIED;
}

static bool LiesBelow(const char* path, const char* destination, size_t folder) {
  if (folder == 0) {
    char root[PATH_BUFFER_SIZE];
    RootOf(path, root);
    return root[0] == '\0';  // relative: below the current folder
  }
  if (std::strncmp(path, destination, folder) != 0) return false;
  // The match must end at a component boundary: "output\a" starts with "out" but does not lie
  // below it. A destination that ends in '\' is its own boundary.
  return path[folder] == '\\' || *PrevChar(destination, destination + folder) == '\\';
}

const char* SplitOutputPath(const char* path, const char* destination, char* base) {
  const size_t folder = strnlen(destination, PATH_CAPACITY);
  if (LiesBelow(path, destination, folder)) {
    std::memcpy(base, destination, folder);
    base[folder] = '\0';
    RemoveTrailingBackslash(base);
    // For destination "out" and path "out\a.txt", base is "out" and the result "\a.txt", its
    // leading '\' kept; for "out\" the result is "a.txt".
    return path + folder;
  }
  CopyDirectoryPart(path, base);
  RemoveTrailingBackslash(base);
  return FileNamePart(path);
}

}  // namespace vzn
