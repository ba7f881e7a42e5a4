/*
 * Asks for the free space of the path itself, then of ever shorter parents, until one answers; an
 * empty path stands for the current folder.
 */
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
    if (!CutLastComponent(folder)) return true;
  }
}

}  // namespace vzn
