// Arbitrary bytes as the packed data of one or two entries of methods 1 to 4,
// decoded in one run, the second as a solid continuation of the first.
// Whatever the bytes say, this must end without a crash, a hang or a leak.
//
// Input: byte 0 the dictionary code (bits 0-2), a filter header (bit 3), a
// second entry (bit 4); bytes 1-3 and 4-6 the two unpacked sizes (below
// 16 MiB); byte 7 how much of the rest the first entry gets, in 256ths.
#include <cstdint>

#include "unpack/memory_ends.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr uint32_t kVersion = 11;
constexpr uint32_t kMethod = 3;
constexpr uint32_t kFlagSolid = 0x4;

uint32_t Size24(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const uint8_t* packed = data + kHeaderBytes;
  const size_t packedSize = size - kHeaderBytes;

  const uint32_t dictionaryCode = data[0] & 7;
  const uint32_t filterHeaderFlag = (data[0] >> 3) & 1;
  const bool twoEntries = (data[0] & 0x10) != 0;
  const size_t firstPacked = twoEntries ? packedSize * data[7] / 256 : packedSize;
  const vzn::UnpackEntry entries[2] = {
      {kVersion, kMethod, dictionaryCode << 8, filterHeaderFlag, 0, 0, firstPacked, Size24(data + 1)},
      {kVersion, kMethod, dictionaryCode << 8 | kFlagSolid, filterHeaderFlag, 0, 0, packedSize - firstPacked,
       Size24(data + 4)},
  };

  int32_t resultCode = 0;
  vzn::Unpacker unpacker(resultCode);
  if (unpacker.StartRun()) {
    size_t offset = 0;
    for (int i = 0; i < (twoEntries ? 2 : 1); ++i) {
      resultCode = 0;
      vzn::MemorySource source(packed + offset, packedSize - offset);
      vzn::DiscardingSink sink;
      unpacker.DecodeEntry(entries[i], source, sink);
      offset += size_t(entries[i].packedSize);
    }
  }
  unpacker.EndRun();
  return 0;
}
