#include "pack/container/packed_check.h"

#include "unpack/unpacker.h"

namespace vzn {

// The packed data sits in one piece in one file: there is never a next volume.
class PackedCheck::Host final : public UnpackHost {
 public:
  bool SwitchToNextVolume(UnpackStream&) override {
    resultCode = RESULT_INVALID_DATA;
    return false;
  }
  bool ReportProgressToCaller(int32_t, int32_t) override { return true; }
};

PackedCheck::PackedCheck() : host_(new Host), unpacker_(new Unpacker(*host_)) { host_->discard = 1; }

PackedCheck::~PackedCheck() = default;

int32_t PackedCheck::Decode(FileHandle packedFile, const UnpackEntry& entry) {
  host_->resultCode = 0;
  if (!unpacker_->StartRun()) return host_->resultCode;
  host_->archiveFile = packedFile;
  host_->encryption = entry.encryption;
  host_->continuation = 0;
  unpacker_->DecodeEntry(entry);
  host_->archiveFile = INVALID_FILE;
  return host_->resultCode;
}

void PackedCheck::Restart() { unpacker_->EndRun(); }

}  // namespace vzn
