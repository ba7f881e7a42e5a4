#include "cli/create_options.h"

#include "cli/size_text.h"
#include "fs/file.h"

namespace vzn::cli {
namespace {

void CheckMethod(const std::string& method) {
  if (method != "store" && method != "0")
    throw CommandFailure{USAGE_ERROR, "method '" + method + "' is not available yet: only 'store' (0)"};
}

void CheckPassword(const std::string& password, const std::string& option) {
  if (password.empty() || password.size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{USAGE_ERROR, option + ": a password has 1 to 271 bytes"};
}

DigestSelector ParseDigest(const std::string& name) {
  if (name == "sha512") return DigestSelector::Sha512;
  if (name == "sha256") return DigestSelector::Sha256;
  if (name == "md5") return DigestSelector::Md5;
  throw CommandFailure{USAGE_ERROR, "--digest takes sha512, sha256 or md5"};
}

}  // namespace

bool TakeCreateOption(OptionCursor& cursor, CreateOptions* options) {
  const std::string& name = cursor.Name();
  if (name == "-m" || name == "--method") {
    CheckMethod(cursor.Value());
  } else if (name == "--solid") {
    cursor.NoValue();
    options->solid = true;
  } else if (name == "-p" || name == "--password") {
    options->password = cursor.Value();
    CheckPassword(options->password, name);
  } else if (name == "--aes") {
    options->aes = cursor.Value();
  } else if (name == "--dir-password") {
    options->directoryPassword = cursor.Value();
    CheckPassword(options->directoryPassword, name);
  } else if (name == "--volume-size") {
    options->volumeSize = ParseSize(cursor.Value(), name);
    if (options->volumeSize == 0) throw CommandFailure{USAGE_ERROR, "--volume-size must be above 0"};
  } else if (name == "--comment") {
    options->comment = cursor.Value();
  } else if (name == "--sign") {
    options->signKeyPath = cursor.Value();
  } else if (name == "--cert") {
    options->certificatePath = cursor.Value();
  } else if (name == "--digest") {
    options->digest = ParseDigest(cursor.Value());
  } else {
    return false;
  }
  return true;
}

void FinishCreateOptions(CreateOptions* options) {
  if (options->signKeyPath.empty() != options->certificatePath.empty())
    throw CommandFailure{USAGE_ERROR, "--sign KEY and --cert CERT go together"};
  if (!options->aes) return;
  if (*options->aes != "128" && *options->aes != "256")
    throw CommandFailure{USAGE_ERROR, "--aes takes 128 or 256"};
  if (options->password.empty()) throw CommandFailure{USAGE_ERROR, "--aes needs -p PW"};
  options->encryption = *options->aes == "128" ? 1 : 2;
}

}  // namespace vzn::cli
