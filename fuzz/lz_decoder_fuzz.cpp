// Arbitrary bytes as the packed data of one or two entries of methods 1 to 4,
// decoded in one run, the second as a solid continuation of the first.
// Whatever the bytes say, this must end without a crash, a hang or a leak.
//
// Input: byte 0 the dictionary code (bits 0-2), a filter header (bit 3), a
// second entry (bit 4); bytes 1-3 and 4-6 the two unpacked sizes (below
// 16 MiB); byte 7 how much of the rest the first entry gets, in 256ths.
#include <cstdint>

#include "fuzz_input_file.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr uint32_t kVersion = 11;
constexpr uint32_t kMethod = 3;
constexpr uint32_t kFlagSolid = 0x4;

class FuzzHost : public vzn::UnpackHost {
 public:
  bool SwitchToNextVolume(vzn::UnpackStream&) override {
    resultCode = 9952;
    return false;
  }
  bool ReportProgressToCaller(int32_t, int32_t) override { return true; }
};

uint32_t Size24(const uint8_t* bytes) { return bytes[0] | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const uint8_t* packed = data + kHeaderBytes;
  const size_t packedSize = size - kHeaderBytes;
  const char* path = vzn::fuzzing::WriteInputFile("lz", packed, packedSize);
  if (!path) return 0;

  const uint32_t dictionaryCode = data[0] & 7;
  const uint32_t filterHeaderFlag = (data[0] >> 3) & 1;
  const bool twoEntries = (data[0] & 0x10) != 0;
  const size_t firstPacked = twoEntries ? packedSize * data[7] / 256 : packedSize;
  const vzn::UnpackEntry entries[2] = {
      {kVersion, kMethod, dictionaryCode << 8, filterHeaderFlag, 0, 0, firstPacked, Size24(data + 1)},
      {kVersion, kMethod, dictionaryCode << 8 | kFlagSolid, filterHeaderFlag, 0, 0, packedSize - firstPacked,
       Size24(data + 4)},
  };

  FuzzHost host;
  host.discard = 1;
  host.archiveFile = vzn::OpenFile(path, "r");
  if (host.archiveFile != vzn::INVALID_FILE) {
    vzn::Unpacker unpacker(host);
    if (unpacker.StartRun()) {
      int64_t offset = 0;
      for (int i = 0; i < (twoEntries ? 2 : 1); ++i) {
        host.resultCode = 0;
        vzn::SeekTo(host.archiveFile, offset, vzn::SEEK_FROM_START);
        unpacker.DecodeEntry(entries[i]);
        offset += int64_t(entries[i].packedSize);
      }
    }
    unpacker.EndRun();
    vzn::CloseFile(host.archiveFile);
  }
  vzn::DeletePath(path);
  return 0;
}
