#include "pack/container/private_temp_folder.h"

#include <cstdio>

#include "fs/file.h"
#include "fs/private_folder.h"
#include "sys/environment.h"
#include "sys/randomness.h"

namespace vzn {

bool CreatePrivateTempFolder(const std::string& prefix, std::string* folder, std::string* error) {
  char temp[PATH_BUFFER_SIZE];
  unsigned char tag[8];
  if (!GetTempFolder(temp, sizeof temp) || !SystemRandomBytes(tag, sizeof tag)) {
    *error = "no temporary folder";
    return false;
  }
  std::string path = std::string(temp) + prefix;
  for (unsigned char byte : tag) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte);
    path += hex;
  }
  // 64 random bits: a name that is taken is no coincidence, so no second try.
  if (path.size() >= static_cast<size_t>(PATH_CAPACITY) || !MakePrivateDirectory(path.c_str())) {
    *error = "cannot create the temporary folder " + path;
    return false;
  }
  *folder = path + '\\';
  return true;
}

}  // namespace vzn
