// Path helpers on '\'-separated texts. Every writer stays inside a buffer of
// PATH_BUFFER_SIZE bytes, whatever the length of its input.
#include "fs/path.h"

#include <cstring>

#include "sys/text.h"

namespace vzn {

// Copies at most PATH_CAPACITY of the first length bytes of text into out.
static void CopyPrefix(char* out, const char* text, size_t length) {
  if (length > PATH_CAPACITY) length = PATH_CAPACITY;
  std::memmove(out, text, length);
  out[length] = '\0';
}

static void CopyText(char* out, const char* text) {
  CopyPrefix(out, text, strnlen(text, PATH_BUFFER_SIZE));
}

// Looks at the last character, not the last byte: in a double-byte code page
// a trail byte may have the value of '\'.
static bool EndsWithBackslash(const char* text, const char* end) {
  return end > text && *PrevChar(text, end) == '\\';
}

// The last occurrence of the character c, scanning backwards, or null.
static const char* FindLast(const char* text, char c) {
  for (const char* p = text + std::strlen(text); p > text;) {
    p = PrevChar(text, p);
    if (*p == c) return p;
  }
  return nullptr;
}

static bool HasDoubleBackslash(const char* text) {
  bool afterBackslash = false;
  for (const char* p = text; *p != '\0'; p = NextChar(p)) {
    if (*p == '\\' && afterBackslash) return true;
    afterBackslash = *p == '\\';
  }
  return false;
}

static int CountBackslashes(const char* text) {
  int count = 0;
  for (const char* p = text; *p != '\0'; p = NextChar(p)) count += *p == '\\';
  return count;
}

void UpperCase(char* text) { UpperCaseText(text); }

char* AppendBackslash(char* path) {
  const size_t length = strnlen(path, PATH_BUFFER_SIZE);
  if (length >= PATH_BUFFER_SIZE) return nullptr;
  if (length == 0 || EndsWithBackslash(path, path + length)) return path;
  if (length >= PATH_CAPACITY) return nullptr;  // no room for the backslash
  path[length] = '\\';
  path[length + 1] = '\0';
  return path;
}

// "C:\" is three characters long and keeps its backslash.
void RemoveTrailingBackslash(char* path) {
  const size_t length = std::strlen(path);
  if (length > 3 && EndsWithBackslash(path, path + length)) path[length - 1] = '\0';
}

const char* FileNamePart(const char* path) {
  if (const char* backslash = FindLast(path, '\\')) return backslash + 1;
  for (const char* p = path; *p != '\0'; p = NextChar(p))
    if (*p == ':') return p + 1;
  return path;
}

char* FileNamePart(char* path) {
  return path + (FileNamePart(static_cast<const char*>(path)) - path);
}

void CopyFileNamePart(const char* path, char* out) { CopyText(out, FileNamePart(path)); }

void CopyDirectoryPart(const char* path, char* out) {
  CopyPrefix(out, path, static_cast<size_t>(FileNamePart(path) - path));
}

const char* FindExtension(const char* text) { return FindLast(text, '.'); }

bool ReplaceExtension(char* text, const char* extension) {
  const char* dot = FindExtension(text);
  const size_t stem = dot != nullptr ? static_cast<size_t>(dot - text) : std::strlen(text);
  const size_t extensionLength = std::strlen(extension);
  if (stem + extensionLength > PATH_CAPACITY) return false;
  std::memmove(text + stem, extension, extensionLength + 1);
  return true;
}

int NthBackslash(const char* text, int n) {
  const char* p = text;
  for (int seen = 0; *p != '\0'; p = NextChar(p))
    if (*p == '\\' && ++seen == n) break;
  return static_cast<int>(p - text);
}

// Creates the folders one level at a time. The first backslash belongs to a
// drive root, the first four to a network root (\\server\share\), so those
// levels are never created; a relative path's first folder must exist.
bool CreateDirectoryPath(const char* path) {
  if (path[0] == '\0') return true;  // the current folder
  if (IsDirectory(path)) return true;
  const size_t length = std::strlen(path);
  if (length > PATH_CAPACITY) return false;
  char prefix[PATH_BUFFER_SIZE];
  for (int k = HasDoubleBackslash(path) ? 5 : 2;; ++k) {
    const size_t end = static_cast<size_t>(NthBackslash(path, k));
    CopyPrefix(prefix, path, end);
    if (!IsDirectory(prefix) && !MakeDirectory(prefix)) return false;
    if (end == length) return true;
  }
}

bool EnsureDirectory(const char* path) {
  if (strnlen(path, PATH_BUFFER_SIZE) > PATH_CAPACITY) return false;
  char copy[PATH_BUFFER_SIZE];
  CopyText(copy, path);
  RemoveTrailingBackslash(copy);
  return CreateDirectoryPath(copy);
}

// "\" alone; "\\" followed by nothing, a server, or a server and a share;
// or a drive root such as "C:\".
bool IsRoot(const char* path) {
  if (path[0] == '\\') {
    if (path[1] == '\0') return true;
    return path[1] == '\\' && CountBackslashes(path + 2) <= 1;
  }
  return std::strlen(path) == 3 && path[1] == ':' && path[2] == '\\';
}

bool CutLastComponent(char* path) {
  // The one or two backslashes that open the path belong to its root.
  char* p = path + (path[0] != '\\' ? 0 : path[1] == '\\' ? 2 : 1);
  char* cut = p;
  while (*p != '\0') {
    if (*p == ':') {
      ++p;
      if (*p == '\\') ++p;  // "C:\" keeps its backslash
      cut = p;
      continue;
    }
    if (*p == '\\') cut = p;
    p += NextChar(p) - p;
  }
  if (cut == p) return false;
  *cut = '\0';
  return true;
}

void RootOf(const char* path, char* out) {
  CopyText(out, path);
  while (!IsRoot(out))
    if (!CutLastComponent(out)) {
      out[0] = '\0';
      return;
    }
}

// The root is a prefix of the path, since cutting only shortens it.
const char* StripRoot(const char* path) {
  char root[PATH_BUFFER_SIZE];
  RootOf(path, root);
  return path + std::strlen(root);
}

}  // namespace vzn
