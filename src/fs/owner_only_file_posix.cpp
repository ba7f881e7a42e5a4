/*
 * Opens and empties the file, narrows its mode, then writes until count bytes are in; the first
 * step to fail supplies the errno text.
 */
#include "fs/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vzn {

namespace {

bool Fail(const char** reason) {
  *reason = std::strerror(errno);
  return false;
}

}  // namespace

bool WriteOwnerOnlyFile(const char* path, const void* bytes, size_t count, const char** reason) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
  if (fd < 0) return Fail(reason);
  // An existing file keeps its mode through open(): narrow it first.
  bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  const char* next = static_cast<const char*>(bytes);
  for (size_t done = 0; ok && done < count;) {
    // A call may take fewer bytes than asked: 10 of 25 moves done to 10, and 15 remain.
    const ssize_t n = write(fd, next + done, count - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (!ok) {
    // close() may change errno, so the failed step's value is kept.
    const int saved = errno;
    close(fd);
    errno = saved;
    return Fail(reason);
  }
  if (close(fd) != 0) return Fail(reason);
  return true;
}

}  // namespace vzn
