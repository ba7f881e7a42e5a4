// The check of a signed archive: the file's digest up to the authenticity
// block against the signed record, whose signer the master key certifies.
// Everything read from the block comes from the file and is checked before
// use.
#include <cstdlib>
#include <cstring>

#include "archive/block_header.h"
#include "archive/file_digest.h"
#include "archive/master_key.h"
#include "archive/signature_check.h"
#include "archive/vzn_archive.h"
#include "crypto/rsa_chunks.h"
#include "crypto/sha256.h"
#include "crypto/wipe.h"
#include "sys/result_code.h"
#include "unpack/unpack_stream.h"

namespace vzn {

constexpr uint32_t SIGNATURE_READ_SIZE = 64 * 1024;
constexpr int32_t ANNOUNCE_SIGNATURE_CHECK = 6;
static_assert(SIGNER_RECORD_MAX_SIZE - SIGNER_NAME_OFFSET <= PATH_BUFFER_SIZE, "any signer name fits signerName");

// The block numbers the digests the other way round from the options; an
// unknown selector keeps the current choice.
static uint32_t DigestChoice(uint16_t selector, uint32_t current) {
  static const uint32_t kChoices[] = {DIGEST_CHOICE_SHA512, DIGEST_CHOICE_SHA256, DIGEST_CHOICE_MD5};
  static_assert(sizeof kChoices / sizeof kChoices[0] == SELECTOR_MD5 + 1, "one choice per selector");
  return selector <= SELECTOR_MD5 ? kChoices[selector] : current;
}

// The name ends at its zero or with the record, cut to what signerName holds.
static void CopySignerName(const uint8_t* record, uint32_t length, char* name) {
  const uint8_t* start = record + SIGNER_NAME_OFFSET;
  const uint32_t available = length - SIGNER_NAME_OFFSET;
  const void* zero = std::memchr(start, 0, available);
  uint32_t size = zero != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - start) : available;
  if (size > static_cast<uint32_t>(PATH_CAPACITY)) size = PATH_CAPACITY;
  std::memcpy(name, start, size);
  name[size] = '\0';
}

static FileTime SigningTime(const uint8_t* signedRecord) {
  FileTime local = 0;
  FileTime utc = 0;
  if (DosTimeToFileTime(LoadLe32(signedRecord + SIGNED_DIGEST_FIELD_SIZE), local)) LocalFileTimeToUtc(local, utc);
  return utc;
}

// Both RSA steps and the comparison; on success the outcome is filled.
static int32_t CheckChain(const AuthenticityBlock& block, const uint8_t* digest, uint32_t digestSize,
                          SignatureInfo& info) {
  uint8_t signer[SIGNER_RECORD_MAX_SIZE];
  uint32_t signerLength = 0;
  if (RsaDecryptChunks(block.bytes + AUTHENTICITY_CERTIFICATE_OFFSET, AUTHENTICITY_CERTIFICATE_SIZE, signer,
                       signerLength, MasterPublicKey()) != 0)
    return RESULT_SIGNATURE_UNCHECKABLE;
  // A key cut short is no key.
  if (signerLength < SIGNER_NAME_OFFSET) return RESULT_SIGNATURE_MALFORMED;
  RsaPublicKey signerKey;
  std::memcpy(&signerKey, signer, sizeof signerKey);
  uint8_t signedRecord[RSA_MAX_MODULUS_LENGTH];
  uint32_t signedLength = 0;
  if (RsaDecryptChunks(block.bytes + AUTHENTICITY_SIGNATURE_OFFSET, AUTHENTICITY_SIGNATURE_SIZE, signedRecord,
                       signedLength, signerKey) != 0)
    return RESULT_SIGNATURE_UNCHECKABLE;
  if (signedLength != SIGNED_RECORD_SIZE) return RESULT_SIGNATURE_MALFORMED;
  if (std::memcmp(signedRecord, digest, digestSize) != 0) return RESULT_SIGNATURE_MISMATCH;
  std::memset(&info, 0, sizeof info);
  CopySignerName(signer, signerLength, info.signerName);
  Sha256Digest(info.signerKeyFingerprint, signer, SIGNER_NAME_OFFSET);
  info.signedAt = SigningTime(signedRecord);
  info.verified = 1;
  return 0;
}

// A read error ends the check as a file that cannot be vouched for; a short
// file simply yields a digest that does not match.
void VznArchive::HashSignedBytes(FileHandle file, int64_t length, uint8_t* buffer, SignedFileDigest& digest) {
  int64_t hashed = 0;
  if (SeekTo(file, 0, SEEK_FROM_START) != 0) Fail(RESULT_SIGNATURE_MISMATCH);
  int64_t remaining = length;
  while (remaining > 0 && resultCode == 0) {
    const uint32_t want = remaining < SIGNATURE_READ_SIZE ? static_cast<uint32_t>(remaining) : SIGNATURE_READ_SIZE;
    const int64_t got = ReadBytes(file, buffer, want);
    if (got < 0 || got > want) {
      Fail(RESULT_SIGNATURE_MISMATCH);
      return;
    }
    if (got == 0) return;
    FileDigestUpdate(digest, buffer, static_cast<uint32_t>(got));
    hashed += got;
    if (!ReportProgressToCaller(ProgressPercent(hashed, length), static_cast<int32_t>(got))) Fail(RESULT_STOPPED);
    remaining -= got;
  }
}

void VznArchive::CheckSignature(int64_t authBlockPosition, uint8_t* buffer) {
  const FileHandle file = OpenVolumeFile();
  if (file == INVALID_FILE) return Fail(RESULT_ACCESS_DENIED);
  AuthenticityBlock block;
  int32_t result = SeekTo(file, authBlockPosition, SEEK_FROM_START) == authBlockPosition
                       ? ReadAuthenticityBlock(file, reader.encryptedHeaders,
                                               headerDecryption.currentDirectoryPassword, block)
                       : RESULT_SIGNATURE_MISMATCH;
  if (result != 0) {
    CloseFile(file);
    return Fail(result);
  }
  const CallbackSlot<OperationStartFunction>& start = callbacks.onOperationStart;
  if (start.function != nullptr)
    start.function(start.user, static_cast<uint32_t>(authBlockPosition),
                   static_cast<uint32_t>(static_cast<uint64_t>(authBlockPosition) >> 32), ANNOUNCE_SIGNATURE_CHECK);
  creationOptions.signatureDigest = DigestChoice(BlockFlags(block.bytes), creationOptions.signatureDigest);
  SignedFileDigest digest;
  FileDigestInit(digest, creationOptions.signatureDigest);
  HashSignedBytes(file, authBlockPosition, buffer, digest);
  CloseFile(file);
  if (resultCode != 0) return;
  uint8_t computed[FILE_DIGEST_MAX_SIZE];
  const uint32_t size = FileDigestFinal(digest, computed);
  result = CheckChain(block, computed, size, signatureInfo);
  if (result != 0) Fail(result);
}

void VznArchive::VerifySignature(int64_t authBlockPosition) {
  if (resultCode != 0) return;
  auto* buffer = static_cast<uint8_t*>(std::malloc(SIGNATURE_READ_SIZE));
  if (buffer == nullptr) return Fail(RESULT_OUT_OF_MEMORY);
  CheckSignature(authBlockPosition, buffer);
  std::free(buffer);
}

}  // namespace vzn
