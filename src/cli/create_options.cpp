/*
 * Turns option texts into a CreateOptions in two phases. TakeCreateOption handles one option at a
 * time and throws on a bad value at once; false means only that the option is not one of these.
 * FinishCreateOptions must run after the last option, because it checks options that depend on
 * each other and may come in either order, and it fills in the encryption choice. The Parse
 * helpers each turn one text into a value or throw.
 */
#include "cli/create_options.h"

#include <charconv>

#include "cli/size_text.h"
#include "fs/file.h"
#include "pack/encode/method_choice.h"

namespace vzn::cli {
namespace {

// For auto the result is an empty optional, so no method is fixed here.
std::optional<uint8_t> ParseMethod(const std::string& text) {
  if (text == "auto") return std::nullopt;
  if (text == "store") return METHOD_STORED;
  // The size test comes first and refuses an empty text before text[0] is looked at.
  if (text.size() != 1 || text[0] < '0' || text[0] > '5')
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "method '" + text + "' is unknown: -m takes 0 to 5, store or auto"};
  return static_cast<uint8_t>(text[0] - '0');
}

int ParseLevel(const std::string& text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '9')
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--level takes a number from 1 to 9"};
  return text[0] - '0';
}

unsigned ParseThreads(const std::string& text, const std::string& option) {
  unsigned threads = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result parsed = std::from_chars(text.data(), end, threads);
  // from_chars stops at the first character that is no digit: "8x" gives 8 with ptr short of end
  // and is refused. An unsigned number takes no minus sign, so "-1" fails too.
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || threads < 1 || threads > 256)
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, option + " takes a number of threads from 1 to 256"};
  return threads;
}

// The LZ window: a power of two from 32 KiB (code 0) up.
uint32_t ParseDictionary(const std::string& text, const std::string& option) {
  const uint64_t size = ParseSize(text, option);
  // The code is the exponent less 15: 65536 is 1 << 16 and gives code 1, while 50000 matches no
  // code and falls through to the throw.
  for (uint32_t code = 0; code <= LARGEST_DICTIONARY_CODE; ++code)
    if (size == uint64_t(1) << (code + 15)) return code;
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, option + " takes a power of two from 32K to 4M"};
}

void CheckPasswords(const PasswordOptions& passwords) {
  // Both passwords are optional, and of the two only the file password may be empty.
  if (passwords.file && passwords.file->size() > static_cast<size_t>(PATH_CAPACITY))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "-p: a password has at most 271 bytes"};
  // The reader asks again and again while its directory password is empty.
  if (passwords.directory && (passwords.directory->empty() || passwords.directory->size() > static_cast<size_t>(PATH_CAPACITY)))
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--dir-password: a password has 1 to 271 bytes"};
}

DigestSelector ParseDigest(const std::string& name) {
  if (name == "sha512") return DigestSelector::Sha512;
  if (name == "sha256") return DigestSelector::Sha256;
  if (name == "md5") return DigestSelector::Md5;
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--digest takes sha512, sha256 or md5"};
}

}  // namespace

bool TakeCreateOption(OptionCursor& cursor, CreateOptions* options) {
  const std::string& name = cursor.Name();
  if (name == "-m" || name == "--method") {
    options->compression.method = ParseMethod(cursor.Value());
  } else if (name == "--level") {
    options->compression.level = ParseLevel(cursor.Value());
  } else if (name == "--dict") {
    options->compression.dictionaryCode = ParseDictionary(cursor.Value(), name);
  } else if (name == "--verify") {
    cursor.NoValue();
    options->verify = true;
  } else if (name == "-T" || name == "--threads") {
    options->compression.threads = ParseThreads(cursor.Value(), name);
  } else if (name == "--solid" || name == "--no-solid") {
    cursor.NoValue();
    options->solid = name == "--solid";
  } else if (TakePasswordOption(cursor, &options->passwords)) {
    CheckPasswords(options->passwords);
  } else if (name == "--aes") {
    // Kept as text until FinishCreateOptions, since -p may still follow.
    options->aes = cursor.Value();
  } else if (name == "--volume-size") {
    options->volumeSize = ParseSize(cursor.Value(), name);
    // RunCreate reads a size of 0 as no volume set, so an explicit 0 is refused rather than
    // ignored.
    if (options->volumeSize == 0) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--volume-size must be above 0"};
  } else if (name == "-C" || name == "--directory") {
    options->sourceFolder = ToEnginePath(cursor.Value());
    if (options->sourceFolder.empty()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, name + " needs a folder"};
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
  // True when just one of the two is set; both empty means no signing.
  if (options->signKeyPath.empty() != options->certificatePath.empty())
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--sign KEY and --cert CERT go together"};
  if (!options->aes) return;
  if (*options->aes != "128" && *options->aes != "256")
    throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--aes takes 128 or 256"};
  if (!options->passwords.file) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "--aes needs -p PW"};
  // Only 128 and 256 get this far. Without --aes the function has returned above and encryption
  // keeps its earlier value.
  options->encryption = *options->aes == "128" ? 1 : 2;
}

}  // namespace vzn::cli
