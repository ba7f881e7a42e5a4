/*
 * Loads the signer's key and certificate once, then puts them, with the digest choice, one time
 * stamp and the directory password, into the record that signs each volume.
 */
#include "cli/archive_signing.h"

#include "cli/command.h"
#include "sys/file_time.h"

namespace vzn::cli {
namespace {

// The signed record holds local time, as the installer shows it.
uint32_t LocalDosTimeNow() {
  FileTime local = 0;
  uint32_t dosTime = 0;
  // 0 stands for a time that either conversion refuses.
  if (!UtcFileTimeToLocal(CurrentUtcFileTime(), local) || !FileTimeToDosTime(local, dosTime)) return 0;
  return dosTime;
}

}  // namespace

ArchiveSigner::ArchiveSigner(const CreateOptions& options)
    : digest_(options.digest), dosTime_(LocalDosTimeNow()), directoryPassword_(options.passwords.directory.value_or("")) {
  // key_ stays null here, and that is what Active reports; both files are read only when a key
  // path is set.
  if (options.signKeyPath.empty()) return;
  key_ = std::make_unique<RsaPrivateKey>();
  std::string error;
  if (!ReadPrivateKeyFile(options.signKeyPath, key_.get(), &error) ||
      !ReadCertificateFile(options.certificatePath, &certificate_, nullptr, &error))
    throw CommandFailure{5, error};
}

void ArchiveSigner::Sign(const std::string& volume) const {
  ArchiveSignature signature;
  signature.certificate = certificate_;
  signature.signerKey = key_.get();
  signature.selector = digest_;
  signature.dosTime = dosTime_;
  signature.directoryPassword = directoryPassword_;
  std::string error;
  if (!SignArchiveFile(ToNativePath(volume), signature, &error)) throw CommandFailure{8, error};
}

}  // namespace vzn::cli
