#include "fs/free_space.h"

#include <cstring>

#include "fs/file.h"
#include "fs/path.h"

namespace vzn {

bool HasRoomFor(const char* path, uint64_t bytes) {
  if (bytes == 0) return true;
  char folder[PATH_BUFFER_SIZE];
  const size_t length = strnlen(path, PATH_CAPACITY);
  std::memcpy(folder, path, length);
  folder[length] = '\0';
  for (;;) {
    uint64_t free = 0;
    if (QueryFreeSpace(folder[0] != '\0' ? folder : ".", free)) return bytes <= free;
    char* cut = std::strrchr(folder, '\\');
    if (cut == nullptr) {
      if (folder[0] == '\0') return true;
      folder[0] = '\0';  // the current folder
    } else if (cut == folder) {
      if (folder[1] == '\0') return true;
      folder[1] = '\0';  // the root
    } else {
      *cut = '\0';
    }
  }
}

}  // namespace vzn
