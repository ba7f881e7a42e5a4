/*
 * Makes the folder with MakeDirectory alone, without a permission step.
 */
#include "fs/file.h"
#include "fs/private_folder.h"

namespace vzn {

bool MakePrivateDirectory(const char* path) { return MakeDirectory(path); }

}  // namespace vzn
