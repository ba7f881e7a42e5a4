#pragma once
// Signs what create and sfx write when --sign and --cert ask for it.
#include <cstdint>
#include <memory>
#include <string>

#include "cli/create_options.h"
#include "pack/container/block_format.h"
#include "pack/keys/signing.h"

namespace vzn::cli {

class ArchiveSigner {
 public:
  // Reads the key and the certificate up front, so that a bad file stops the
  // command before anything is written; inactive without --sign.
  explicit ArchiveSigner(const CreateOptions& options);

  bool Active() const { return key_ != nullptr; }
  // Signs a volume (engine path) in place; throws on failure. Every volume
  // of one run carries the same signing time, which ties the set together.
  void Sign(const std::string& volume) const;

  // What signing adds to each volume: the 'A' block, framed.
  static constexpr uint64_t GROWTH = AUTHENTICITY_BLOCK_SIZE + ENCRYPTED_LENGTH_SIZE;

 private:
  std::unique_ptr<RsaPrivateKey> key_;
  std::string certificate_;
  DigestSelector digest_;
  uint32_t dosTime_;
  std::string directoryPassword_;
};

}  // namespace vzn::cli
