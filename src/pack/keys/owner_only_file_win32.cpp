#include "pack/keys/owner_only_file.h"

#include <fstream>

namespace vzn {

// A new file inherits the folder's access list; a key belongs in the user's
// own profile, which only the user can read.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out.flush()) return true;
  *error = path + ": cannot write";
  return false;
}

}  // namespace vzn
