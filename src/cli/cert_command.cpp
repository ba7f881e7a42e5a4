// vzn cert: the master key certifies a signer's public key and name.
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/option_cursor.h"
#include "pack/keys/signing.h"

namespace vzn::cli {
namespace {

// A signer hands in a public-key file, or uses its private-key file directly.
RsaPublicKey ReadSignerKey(const std::string& path) {
  RsaPublicKey key;
  std::string error;
  // The public form is tried first; only when that fails is the file read as a private key, whose
  // public part is then returned. The final message replaces the errors of both readers.
  if (ReadPublicKeyFile(path, &key, &error)) return key;
  auto privateKey = std::make_unique<RsaPrivateKey>();
  if (!ReadPrivateKeyFile(path, privateKey.get(), &error))
    throw CommandFailure{5, path + ": neither a public- nor a private-key file"};
  return RsaPublicKeyRecord(*privateKey);
}

}  // namespace

int RunCert(const Arguments& args) {
  std::string masterPath;
  std::string signerPath;
  std::string name;
  std::string certPath;
  // Kept apart from the text so that an explicitly empty name passes the check below and is left
  // for MakeSignerCertificate to accept or refuse.
  bool nameGiven = false;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    if (!cursor.IsOption()) cursor.Unknown();
    else if (cursor.Name() == "--master") masterPath = cursor.Value();
    else if (cursor.Name() == "--signer") signerPath = cursor.Value();
    else if (cursor.Name() == "--name") name = cursor.Value(), nameGiven = true;
    else if (cursor.Name() == "-o") certPath = cursor.Value();
    else cursor.Unknown();
  }
  if (masterPath.empty() || signerPath.empty() || !nameGiven || certPath.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "cert needs --master KEYFILE --signer KEYFILE --name NAME -o CERTFILE"};

  auto master = std::make_unique<RsaPrivateKey>();
  std::string error;
  if (!ReadPrivateKeyFile(masterPath, master.get(), &error)) throw CommandFailure{5, error};
  std::string certificate;
  // ReadSignerKey throws its own failure, code 5, before MakeSignerCertificate runs; a refusal by
  // the latter counts as bad arguments instead.
  if (!MakeSignerCertificate(*master, ReadSignerKey(signerPath), name, &certificate, &error))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, error};
  // Writing comes last, so a failure above leaves certPath untouched.
  if (!WriteCertificateFile(certPath, certificate, name, &error)) throw CommandFailure{5, error};
  return 0;
}

}  // namespace vzn::cli
