// Arbitrary bytes as the packed data of a method 5 entry, decoded twice in
// one run through the unpack step in test mode. Whatever the bytes say, this
// must end without a crash, a hang or a leak, and the decoder, which keeps
// nothing from one entry to the next, must produce the same both times.
#include <cstdint>

#include "fuzz_input_file.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace {

// The record may ask for up to 6 GiB of output: a run stops, as a user
// would, once this much has come out.
constexpr int64_t kOutputLimit = int64_t(128) << 10;

class FuzzHost : public vzn::UnpackHost {
 public:
  void StartEntry() {
    resultCode = 0;
    produced_ = 0;
  }
  bool SwitchToNextVolume(vzn::UnpackStream&) override {
    resultCode = 9952;
    return false;
  }
  bool ReportProgressToCaller(int32_t, int32_t chunkBytes) override {
    produced_ += chunkBytes;
    return produced_ < kOutputLimit;
  }

 private:
  int64_t produced_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = vzn::fuzzing::WriteInputFile("method5", data, size);
  if (!path) return 0;

  FuzzHost host;
  host.discard = 1;
  host.archiveFile = vzn::OpenFile(path, "r");
  if (host.archiveFile != vzn::INVALID_FILE) {
    vzn::Unpacker unpacker(host);
    if (unpacker.StartRun()) {
      const vzn::UnpackEntry entry = {11, 5, 0, 0, 0, 0, size, size};
      uint32_t crcs[2];
      int32_t results[2];
      for (int i = 0; i < 2; ++i) {
        host.StartEntry();
        vzn::SeekTo(host.archiveFile, 0, vzn::SEEK_FROM_START);
        unpacker.DecodeEntry(entry);
        crcs[i] = unpacker.Stream().crc;
        results[i] = host.resultCode;
      }
      if (crcs[0] != crcs[1] || results[0] != results[1]) __builtin_trap();
      unpacker.EndRun();
    }
    vzn::CloseFile(host.archiveFile);
  }
  vzn::DeletePath(path);
  return 0;
}
