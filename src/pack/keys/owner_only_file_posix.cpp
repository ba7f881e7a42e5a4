/*
 * Writes a secret to a file in a fixed order: open and truncate, narrow the mode, write, close.
 * The bytes go in only after the mode is set.
 */
#include "pack/keys/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vzn {

namespace {

bool Fail(const std::string& path, std::string* error) {
  *error = path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, S_IRUSR | S_IWUSR);
  if (fd < 0) return Fail(path, error);
  // An existing file keeps its mode through open(): narrow it first.
  bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (!ok) {
    // close() can change errno, which Fail turns into the message.
    const int saved = errno;
    close(fd);
    errno = saved;
    return Fail(path, error);
  }
  if (close(fd) != 0) return Fail(path, error);
  return true;
}

}  // namespace vzn
