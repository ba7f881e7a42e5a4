/*
 * Decodes packed bytes with the reader's unpacker and throws the output away, leaving only a
 * result code. The unpacker outlives each Decode call, so decoder state carries over from one
 * entry to the next until Restart ends the run. The packed source and the unpacker report through
 * the same resultCode_.
 */
#include "pack/container/packed_check.h"

#include "sys/result_code.h"
#include "unpack/memory_ends.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

// The packed bytes read where they are kept, one request at a time.
class ContentPackedSource final : public PackedSource {
 public:
  ContentPackedSource(const ContentSource& packed, int32_t& resultCode) : packed_(packed), resultCode_(resultCode) {}

  // As a file that ends where the packed bytes do.
  int64_t ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) override {
    const uint64_t left = stream.packedLeft > 0 ? uint64_t(stream.packedLeft) : 0;
    uint64_t wanted = left < count ? left : count;
    // packedLeft may promise more than the source holds: with 100 promised and 60 there, 60 are
    // delivered and the next call returns 0.
    if (wanted > packed_.Size() - position_) wanted = packed_.Size() - position_;
    if (!packed_.Read(position_, destination, size_t(wanted))) {
      RecordFailure(resultCode_, RESULT_ACCESS_DENIED);
      return -1;
    }
    position_ += wanted;
    stream.packedLeft -= int64_t(wanted);
    return int64_t(wanted);
  }
  bool Continues() const override { return false; }

 private:
  const ContentSource& packed_;
  int32_t& resultCode_;
  uint64_t position_ = 0;
};

}  // namespace

PackedCheck::PackedCheck() : unpacker_(new Unpacker(resultCode_)) {}

// Defined here because unique_ptr needs the complete Unpacker type to delete it.
PackedCheck::~PackedCheck() = default;

int32_t PackedCheck::Decode(const ContentSource& packed, const UnpackEntry& entry) {
  // Cleared first, so that an earlier entry's failure is not reported for this one.
  resultCode_ = 0;
  if (!unpacker_->StartRun()) return resultCode_;
  ContentPackedSource source(packed, resultCode_);
  DiscardingSink sink;
  unpacker_->DecodeEntry(entry, source, sink);
  return resultCode_;
}

void PackedCheck::Restart() { unpacker_->EndRun(); }

}  // namespace vzn
