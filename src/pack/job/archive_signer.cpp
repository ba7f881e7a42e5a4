/*
 * Holds one signer's key, certificate and digest choice, and signs finished volumes with them.
 * Load comes before Sign and stores what the later signatures are filled from. The constructor has
 * already taken the time by then, so signing a long set of volumes does not shift it.
 */
#include "pack/job/archive_signer.h"

#include "sys/file_time.h"

namespace vzn {
namespace {

// The signed record holds local time, as the installer shows it.
uint32_t LocalDosTimeNow() {
  FileTime local = 0;
  uint32_t dosTime = 0;
  // Zero stands for a time that could not be converted; this failure does not stop the job.
  if (!UtcFileTimeToLocal(CurrentUtcFileTime(), local) || !FileTimeToDosTime(local, dosTime)) return 0;
  return dosTime;
}

}  // namespace

ArchiveSigner::ArchiveSigner() : dosTime_(LocalDosTimeNow()) {}

bool ArchiveSigner::Load(const SigningRequest& request, const std::string& directoryPassword,
                         JobFailure* failure) {
  digest_ = request.digest;
  directoryPassword_ = directoryPassword;
  // Without a key path key_ stays null, which is what Active() reports.
  if (request.keyPath.empty()) return true;
  key_ = std::make_unique<RsaPrivateKey>();
  std::string error;
  if (ReadPrivateKeyFile(request.keyPath, key_.get(), &error) &&
      ReadCertificateFile(request.certificatePath, &certificate_, nullptr, &error))
    return true;
  *failure = {5, error};
  return false;
}

bool ArchiveSigner::Sign(const std::string& volume, JobFailure* failure) const {
  ArchiveSignature signature;
  signature.certificate = certificate_;
  signature.signerKey = key_.get();
  signature.selector = digest_;
  signature.dosTime = dosTime_;
  signature.directoryPassword = directoryPassword_;
  std::string error;
  if (SignArchiveFile(volume, signature, &error)) return true;
  *failure = {8, error};
  return false;
}

}  // namespace vzn
