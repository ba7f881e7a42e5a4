// Arbitrary bytes as the packed data of a method 5 entry, decoded twice in
// one run through the unpack step in test mode. Whatever the bytes say, this
// must end without a crash, a hang or a leak, and the decoder, which keeps
// nothing from one entry to the next, must produce the same both times.
#include <cstdint>

#include "unpack/memory_ends.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace {

// The record may ask for up to 6 GiB of output: a run stops, as a user
// would, once this much has come out.
constexpr int64_t kOutputLimit = int64_t(128) << 10;

class LimitedSink final : public vzn::DiscardingSink {
 public:
  bool ReportProgress(int32_t, int32_t chunkBytes) override {
    produced_ += chunkBytes;
    return produced_ < kOutputLimit;
  }

 private:
  int64_t produced_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t resultCode = 0;
  vzn::Unpacker unpacker(resultCode);
  if (unpacker.StartRun()) {
    const vzn::UnpackEntry entry = {11, 5, 0, 0, 0, 0, size, size};
    uint32_t crcs[2];
    int32_t results[2];
    for (int i = 0; i < 2; ++i) {
      resultCode = 0;
      vzn::MemorySource source(data, size);
      LimitedSink sink;
      unpacker.DecodeEntry(entry, source, sink);
      crcs[i] = unpacker.Stream().crc;
      results[i] = resultCode;
    }
    if (crcs[0] != crcs[1] || results[0] != results[1]) __builtin_trap();
    unpacker.EndRun();
  }
  return 0;
}
