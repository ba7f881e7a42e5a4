// vzn hash: CRC-32 and MD5 as commonly published; SHA-256 and SHA-512 as the
// archive format computes them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/command.h"
#include "cli/option_cursor.h"
#include "crypto/crc32.h"
#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"
#include "fs/file.h"

namespace vzn::cli {
namespace {

// One digest algorithm behind a common face, fed in pieces.
class Digest {
 public:
  // Virtual because MakeDigest hands out the derived classes through pointers to this base.
  virtual ~Digest() = default;
  virtual void Update(const uint8_t* data, uint32_t length) = 0;
  // Called once, after the last Update: the context classes run their final step on the context
  // itself, so it cannot be fed further.
  virtual std::string FinishHex() = 0;
};

// The high half of each byte comes first: 0x3A gives "3a".
std::string Hex(const uint8_t* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

class Crc32Digest : public Digest {
 public:
  void Update(const uint8_t* data, uint32_t length) override { crc_ = Crc32Update(crc_, data, length); }
  std::string FinishHex() override {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(~crc_));
    return text;
  }

 private:
  // The register starts with all bits set and is inverted in FinishHex, so an empty file, for
  // which Update is not called, gives 00000000.
  uint32_t crc_ = 0xFFFFFFFF;
};

// The three digests share one shape: a context with init, update and final.
template <typename Context, size_t Size, void (*Init)(Context&),
          void (*UpdateContext)(Context&, const void*, uint32_t), void (*Final)(uint8_t*, Context&)>
class ContextDigest : public Digest {
 public:
  // The functions are template arguments, so each algorithm becomes a class of its own whose
  // context is ready before the first Update.
  ContextDigest() { Init(context_); }
  void Update(const uint8_t* data, uint32_t length) override { UpdateContext(context_, data, length); }
  std::string FinishHex() override {
    // Size has to be the number of bytes that Final writes, since Final is told no length.
    uint8_t digest[Size];
    Final(digest, context_);
    return Hex(digest, sizeof digest);
  }

 private:
  Context context_;
};

using Md5Digest = ContextDigest<Md5Context, 16, Md5Init, Md5Update, Md5Final>;
using Sha256Digest = ContextDigest<Sha256Context, 32, Sha256Init, Sha256Update, Sha256Final>;
using Sha512Digest = ContextDigest<Sha512Context, 64, Sha512Init, Sha512Update, Sha512Final>;

// Names match exactly, so "SHA256" in capitals is refused.
std::unique_ptr<Digest> MakeDigest(const std::string& name) {
  if (name == "crc32") return std::make_unique<Crc32Digest>();
  if (name == "md5") return std::make_unique<Md5Digest>();
  if (name == "sha256") return std::make_unique<Sha256Digest>();
  if (name == "sha512") return std::make_unique<Sha512Digest>();
  throw CommandFailure{RESULT_INVALID_ARGUMENTS, "unknown algorithm '" + name + "' (crc32, md5, sha256 or sha512)"};
}

// Reads the file in pieces of 64 KB, so memory use does not grow with its size. Each file gets a
// fresh digest, as a finished one cannot be reused.
std::string HashFile(const std::string& name, const std::string& algorithm) {
  FileHandle file = OpenFile(ToEnginePath(name).c_str(), "rb");
  if (file == INVALID_FILE) throw CommandFailure{5, "cannot open '" + name + "'"};
  std::unique_ptr<Digest> digest = MakeDigest(algorithm);
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 16]);
  // Signed, because a negative count means a read error while 0 is the end of the file; the loop
  // stops on both and the test after it tells them apart.
  int64_t got;
  while ((got = ReadBytes(file, buffer.get(), 1 << 16)) > 0) digest->Update(buffer.get(), static_cast<uint32_t>(got));
  // Closed before the error test, so that a failed read does not leave the file open.
  CloseFile(file);
  if (got < 0) throw CommandFailure{5, "cannot read '" + name + "'"};
  return digest->FinishHex();
}

}  // namespace

// Hashing starts only when all arguments are read, so one --algo applies to every file, even those
// named before it, and the last of several wins.
int RunHash(const Arguments& args) {
  std::string algorithm = "sha256";
  std::vector<std::string> files;
  OptionCursor cursor(args);
  while (cursor.Next()) {
    if (!cursor.IsOption()) files.push_back(cursor.Name());
    else if (cursor.Name() == "--algo") algorithm = cursor.Value();
    else cursor.Unknown();
  }
  MakeDigest(algorithm);  // rejects an unknown name before any file is read
  if (files.empty()) throw CommandFailure{RESULT_INVALID_ARGUMENTS, "hash needs at least one FILE"};
  // Prints the digest, two spaces and the name as typed. Files are handled in turn, so when one
  // fails, the lines of those before it have already been output.
  for (const std::string& name : files) std::printf("%s  %s\n", HashFile(name, algorithm).c_str(), name.c_str());
  return 0;
}

}  // namespace vzn::cli
