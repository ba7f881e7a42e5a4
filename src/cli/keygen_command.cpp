// vzn keygen: a new signing key (1,024 bits, as the authenticity block needs).
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/option_cursor.h"
#include "pack/keys/signing.h"

namespace vzn::cli {

int RunKeygen(const Arguments& args) {
  std::string keyPath;
  std::string publicPath;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    // A plain argument fails both tests and ends in Unknown, so keygen accepts nothing but its two
    // options.
    if (cursor.IsOption() && cursor.Name() == "-o") keyPath = cursor.Value();
    else if (cursor.IsOption() && cursor.Name() == "--public") publicPath = cursor.Value();
    else cursor.Unknown();
  }
  if (keyPath.empty()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "keygen needs -o KEYFILE"};

  auto key = std::make_unique<RsaPrivateKey>();
  if (!RsaGenerateKey(RSA_MAX_MODULUS_BITS, RSA_DEFAULT_PUBLIC_EXPONENT, *key))
    throw CommandFailure{8, "no randomness for a new key"};
  std::string error;
  // The public file is tried only when one was asked for and the private key is written. If it
  // then fails, the command reports an error but the private key file stays in place.
  if (!WritePrivateKeyFile(keyPath, *key, &error) ||
      (!publicPath.empty() && !WritePublicKeyFile(publicPath, RsaPublicKeyRecord(*key), &error)))
    throw CommandFailure{5, error};
  return 0;
}

}  // namespace vzn::cli
