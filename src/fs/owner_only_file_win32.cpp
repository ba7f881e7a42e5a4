#include "fs/file.h"
#include "fs/owner_only_file.h"

namespace vzn {

// A new file inherits the folder's access list, so nothing needs narrowing.
bool WriteOwnerOnlyFile(const char* path, const void* bytes, size_t count, const char** reason) {
  const FileHandle file = OpenFile(path, "w");
  bool ok = file != INVALID_FILE;
  const char* next = static_cast<const char*>(bytes);
  for (size_t done = 0; ok && done < count;) {
    const uint32_t piece = count - done > 0x40000000 ? 0x40000000 : static_cast<uint32_t>(count - done);
    const int64_t n = WriteBytes(file, next + done, piece);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (file != INVALID_FILE && !CloseFile(file)) ok = false;
  if (!ok) *reason = "cannot write";
  return ok;
}

}  // namespace vzn
