#pragma once
// The packed data of the entry in hand as the archive holds it: read from
// the archive file, continued into the next volume where a part ends, and
// decrypted.
#include <cstdint>

#include "archive/unpack_host.h"
#include "crypto/aes.h"
#include "unpack/unpack_stream.h"

namespace vzn {

class ArchivePackedSource final : public PackedSource {
 public:
  explicit ArchivePackedSource(UnpackHost& host) : host_(host) {}
  ArchivePackedSource(const ArchivePackedSource&) = delete;
  ArchivePackedSource& operator=(const ArchivePackedSource&) = delete;

  // The entry's key, filled by the archive object's key step.
  AesDecryptContext& DecryptContext() { return decryptContext_; }

  // Reads the host's next packed bytes. A request that reaches the end
  // of a part that continues is filled from the next part, and decrypted as
  // one piece: every piece decrypted starts on a cipher block of the entry.
  int64_t ReadPacked(UnpackStream& stream, uint8_t* destination, uint32_t count) override;
  bool Continues() const override { return host_.continuation != 0; }

 private:
  UnpackHost& host_;
  AesDecryptContext decryptContext_ = {};
};

}  // namespace vzn
