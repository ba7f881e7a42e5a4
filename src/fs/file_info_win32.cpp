/*
 * Fills FindData from a FindFirstFileA search and sets times through an open handle, converting
 * between FILETIME and the engine's FileTime on the way. Both lookups share one search; the
 * variant for the object itself only adjusts the attributes afterwards.
 */
#include <windows.h>

#include <cstring>

#include "fs/file_info.h"
#include "sys/file_time_win32.h"

namespace vzn {

static_assert(sizeof(FindData::fileName) == sizeof(WIN32_FIND_DATAA::cFileName) &&
                  sizeof(FindData::alternateName) == sizeof(WIN32_FIND_DATAA::cAlternateFileName),
              "names are copied whole");

bool GetFindData(const char* path, FindData& out) {
  WIN32_FIND_DATAA found;
  // A path with wildcards yields its first match, and one that ends in a backslash finds nothing.
  const HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  out.attributes = found.dwFileAttributes;
  out.creationTime = FromFiletime(found.ftCreationTime);
  out.lastAccessTime = FromFiletime(found.ftLastAccessTime);
  out.lastWriteTime = FromFiletime(found.ftLastWriteTime);
  out.sizeHigh = found.nFileSizeHigh;
  out.sizeLow = found.nFileSizeLow;
  // For a reparse point this holds its tag.
  out.reserved0 = found.dwReserved0;
  out.reserved1 = found.dwReserved1;
  std::memcpy(out.fileName, found.cFileName, sizeof out.fileName);
  std::memcpy(out.alternateName, found.cAlternateFileName, sizeof out.alternateName);
  return true;
}

// A find reports a link itself already; a link to a folder is no folder here.
bool GetFindDataOfItself(const char* path, FindData& out) {
  if (!GetFindData(path, out)) return false;
  if (out.attributes & FILE_ATTRIBUTE_REPARSE_POINT) out.attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
  return true;
}

uint32_t SetFileTimes(FileHandle file, const FileTime* creation, const FileTime* lastAccess,
                      const FileTime* lastWrite) {
  // A time that was not given gets a placeholder 0 here; its null pointer below makes SetFileTime
  // leave it alone, so the 0 is never written.
  const FILETIME stamps[3] = {ToFiletime(creation ? *creation : 0),
                              ToFiletime(lastAccess ? *lastAccess : 0),
                              ToFiletime(lastWrite ? *lastWrite : 0)};
  const BOOL done =
      SetFileTime(reinterpret_cast<HANDLE>(file), creation ? &stamps[0] : nullptr,
                  lastAccess ? &stamps[1] : nullptr, lastWrite ? &stamps[2] : nullptr);
  return done ? 0 : GetLastError();
}

}  // namespace vzn
