/*
 * Makes a new folder under the system's temporary folder and returns its path ready for a file
 * name to be appended.
 */
#include "pack/container/private_temp_folder.h"

#include "fs/file.h"
#include "fs/temp_name.h"
#include "sys/environment.h"

namespace vzn {

bool CreatePrivateTempFolder(std::string* folder, std::string* error) {
  char temp[PATH_BUFFER_SIZE];
  if (!GetTempFolder(temp, sizeof temp)) {
    *error = "no temporary folder";
    return false;
  }
  // Starts empty, so that the error message below has a terminated string to show.
  char name[PATH_BUFFER_SIZE] = "";
  if (!CreateTempFolder(temp, name)) {
    *error = "cannot create the temporary folder " + std::string(name);
    return false;
  }
  *folder = std::string(name) + '\\';
  return true;
}

}  // namespace vzn
