// Arbitrary bytes as a Windows stub and as an icon file. The first byte
// chooses: even, the bytes are a stub that gets a fixed icon and version
// block; odd, they are an icon file put into a fixed small stub. Whatever the
// bytes say, this must end without a crash or a hang, and a stub that was
// rewritten must read back with its new resources.
#include <cstdint>
#include <string>
#include <vector>

#include "pack/installer/icon_file.h"
#include "pack/le_bytes.h"
#include "pack/installer/pe_image.h"
#include "pack/installer/resource_tree.h"
#include "pack/installer/stub_resources.h"

namespace {

// Headers, a .text section and nothing else, as a stub without resources.
std::string SmallStub() {
  std::string pe(0x600, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  vzn::PutLe(&pe, 0x3C, 0x40, 4);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  vzn::PutLe(&pe, 0x44, 0x14C, 2);
  vzn::PutLe(&pe, 0x46, 1, 2);
  vzn::PutLe(&pe, 0x54, 224, 2);
  vzn::PutLe(&pe, 0x58, 0x10B, 2);
  vzn::PutLe(&pe, 0x58 + 32, 0x1000, 4);
  vzn::PutLe(&pe, 0x58 + 36, 0x200, 4);
  vzn::PutLe(&pe, 0x58 + 56, 0x2000, 4);
  vzn::PutLe(&pe, 0x58 + 60, 0x400, 4);
  vzn::PutLe(&pe, 0x58 + 92, 16, 4);
  const size_t section = 0x58 + 224;
  pe.replace(section, 5, ".text");
  vzn::PutLe(&pe, section + 8, 0x200, 4);
  vzn::PutLe(&pe, section + 12, 0x1000, 4);
  vzn::PutLe(&pe, section + 16, 0x200, 4);
  vzn::PutLe(&pe, section + 20, 0x400, 4);
  return pe;
}

std::vector<vzn::IconImage> SmallIcon() {
  vzn::IconImage image;
  image.width = image.height = 1;
  image.planes = 1;
  image.bitCount = 32;
  image.data = std::string("\x28\0\0\0\1\0\0\0\2\0\0\0\1\0\x20\0", 16) + std::string(24 + 4 + 4, '\0');
  return {image};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  vzn::StubResourceChanges changes;
  changes.replaceIcon = true;
  changes.replaceVersion = true;
  changes.versionBlock = "version";
  std::string stub, error;
  if (data[0] % 2 == 0) {
    stub = input;
    changes.icon = SmallIcon();
  } else {
    if (!vzn::ReadIconFile(input, &changes.icon, &error)) return 0;
    stub = SmallStub();
  }
  if (!vzn::RewriteStubResources(&stub, changes, &error)) return 0;
  vzn::PeImage pe;
  std::vector<vzn::Resource> resources;
  if (!vzn::ReadPeImage(stub, &pe, &error) || pe.ResourceSection() < 0) __builtin_trap();
  const vzn::PeSection& s = pe.sections[pe.ResourceSection()];
  if (!vzn::ReadResourceTree(stub.substr(s.rawOffset, s.rawSize), s.virtualAddress, &resources, &error))
    __builtin_trap();
  return 0;
}
