#include "pack/container/packed_check.h"

#include "unpack/memory_ends.h"
#include "unpack/unpacker.h"

namespace vzn {

PackedCheck::PackedCheck() : unpacker_(new Unpacker(resultCode_)) {}

PackedCheck::~PackedCheck() = default;

int32_t PackedCheck::Decode(const std::vector<uint8_t>& packed, const UnpackEntry& entry) {
  resultCode_ = 0;
  if (!unpacker_->StartRun()) return resultCode_;
  MemorySource source(packed.data(), packed.size());
  DiscardingSink sink;
  unpacker_->DecodeEntry(entry, source, sink);
  return resultCode_;
}

void PackedCheck::Restart() { unpacker_->EndRun(); }

}  // namespace vzn
