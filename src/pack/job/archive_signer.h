#pragma once
// Signs what a job writes when a signer key and a certificate are given.
#include <cstdint>
#include <memory>
#include <string>

#include "pack/container/block_format.h"
#include "pack/job/job_hooks.h"
#include "pack/keys/signing.h"

namespace vzn {

// Both files or neither (native paths); no key: the archive is not signed.
struct SigningRequest {
  std::string keyPath;
  std::string certificatePath;
  DigestSelector digest = DigestSelector::Sha512;
};

class ArchiveSigner {
 public:
  ArchiveSigner();

  // Reads the key and the certificate up front, so that a bad file stops the
  // job before anything is written; stays inactive without a key path.
  bool Load(const SigningRequest& request, const std::string& directoryPassword, JobFailure* failure);
  bool Active() const { return key_ != nullptr; }
  // Signs a volume (native path) in place. Every volume of one run carries
  // the same signing time, which ties the set together.
  bool Sign(const std::string& volume, JobFailure* failure) const;

  // What signing adds to each volume: the 'A' block, framed.
  static constexpr uint64_t GROWTH = AUTHENTICITY_BLOCK_SIZE + ENCRYPTED_LENGTH_SIZE;

 private:
  std::unique_ptr<RsaPrivateKey> key_;
  std::string certificate_;
  DigestSelector digest_ = DigestSelector::Sha512;
  uint32_t dosTime_;
  std::string directoryPassword_;
};

}  // namespace vzn
