#pragma once
// The installer's own icon and version text: the Windows stub's icon group
// 101 and version resource 1, replaced (or added) before the payload goes
// behind the stub.
#include <cstdint>
#include <string>
#include <vector>

#include "pack/installer/icon_file.h"

namespace vzn {

constexpr uint16_t STUB_ICON_GROUP = 101;
constexpr uint16_t STUB_VERSION_ID = 1;
// The language of resources that the stub does not have yet.
constexpr uint16_t STUB_DEFAULT_LANGUAGE = 0x0409;

struct StubResourceChanges {
  bool replaceIcon = false;
  std::vector<IconImage> icon;
  bool replaceVersion = false;
  std::string versionBlock;  // a VS_VERSIONINFO
};

// Rewrites the program in *image; every other resource keeps its bytes.
// False with *error set when the program is no PE image that can be changed
// (see ReadPeImage), its resources are damaged, or the ids run out.
bool RewriteStubResources(std::string* image, const StubResourceChanges& changes, std::string* error);

}  // namespace vzn
