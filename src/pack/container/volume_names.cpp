/*
 * Derives the path of any volume of a set from the first file's path and a counter.
 */
#include "pack/container/volume_names.h"

#include "fs/file.h"
#include "fs/path.h"

namespace vzn {

std::string VolumeExtension(uint32_t counter) {
  const char* prefix = counter < 10 ? ".00" : counter < 100 ? ".0" : ".";
  return prefix + std::to_string(counter);
}

bool VolumeName(const std::string& firstPath, uint32_t counter, std::string* name) {
  std::string result = firstPath;
  if (counter > 0) {
    const char* path = firstPath.c_str();
    // Only the file-name part is searched, so a dot in a folder name is left alone: with counter
    // 12, d.x\set becomes d.x\set.012.
    const char* fileName = FileNamePart(path);
    const char* dot = FindExtension(fileName);
    const size_t stem =
        static_cast<size_t>((dot != nullptr ? dot : path + firstPath.size()) - path);
    result = firstPath.substr(0, stem) + VolumeExtension(counter);
  }
  if (result.size() > static_cast<size_t>(PATH_CAPACITY)) return false;
  *name = result;
  return true;
}

}  // namespace vzn
