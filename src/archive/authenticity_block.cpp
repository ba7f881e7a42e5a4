// Reads the authenticity block. The length prefix comes from the file and is
// checked before use.
#include <cstring>

#include "archive/block_header.h"
#include "archive/signature_check.h"
#include "crypto/blowfish.h"
#include "crypto/wipe.h"

namespace vzn {

static bool ReadExactly(FileHandle file, uint8_t* buffer, uint32_t count) {
  return ReadBytes(file, buffer, count) == static_cast<int64_t>(count);
}

// Only the first 520 bytes of the stored run matter; the cipher works on each
// 8-byte block alone, so they decrypt without the rest, which only has to be
// there.
static int32_t ReadEncryptedAuthenticityBlock(FileHandle file, const char* password, uint8_t* bytes) {
  uint8_t prefix[2];
  if (!ReadExactly(file, prefix, sizeof prefix)) return RESULT_SIGNATURE_MISMATCH;
  const uint32_t length = LoadField16(prefix);
  if (length < AUTHENTICITY_BLOCK_SIZE) return RESULT_SIGNATURE_MALFORMED;
  if (!ReadExactly(file, bytes, AUTHENTICITY_BLOCK_SIZE)) return RESULT_SIGNATURE_MISMATCH;
  const int64_t position = TellPosition(file);
  const int64_t fileLength = GetFileLength(file);
  if (position < 0 || fileLength < position + (length - AUTHENTICITY_BLOCK_SIZE))
    return RESULT_SIGNATURE_MISMATCH;
  BlowfishContext context;
  DeriveDirectoryKey(password, static_cast<uint32_t>(std::strlen(password)), context);
  BlowfishDecryptRun(bytes, AUTHENTICITY_BLOCK_SIZE, context);
  WipeBytes(&context, sizeof context);
  return 0;
}

int32_t ReadAuthenticityBlock(FileHandle file, bool encryptedHeaders, const char* directoryPassword,
                              AuthenticityBlock& block) {
  uint8_t* bytes = block.bytes;
  if (encryptedHeaders) {
    const int32_t result = ReadEncryptedAuthenticityBlock(file, directoryPassword, bytes);
    if (result != 0) return result;
  } else if (!ReadExactly(file, bytes, AUTHENTICITY_BLOCK_SIZE)) {
    return RESULT_SIGNATURE_MISMATCH;
  }
  if (!HeaderCheckMatches(bytes, AUTHENTICITY_BLOCK_SIZE)) return RESULT_SIGNATURE_MISMATCH;
  if (BlockType(bytes) != BLOCK_AUTHENTICITY || bytes[AUTHENTICITY_VERSION_OFFSET] != AUTHENTICITY_VERSION ||
      BlockSize(bytes) != AUTHENTICITY_BLOCK_SIZE)
    return RESULT_SIGNATURE_MALFORMED;
  return 0;
}

}  // namespace vzn
