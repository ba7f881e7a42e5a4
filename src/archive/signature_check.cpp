// The authenticity block's certificate chain: the signer record that the
// master key certifies, and the signed record that the signer's key opens.
// Everything read from the block comes from the file and is checked before
// use.
#include "archive/signature_check.h"

#include <cstring>

#include "archive/block_header.h"
#include "archive/file_digest.h"
#include "archive/master_key.h"
#include "crypto/rsa_chunks.h"
#include "crypto/sha256.h"
#include "crypto/wipe.h"
#include "sys/result_code.h"
#include "unpack/unpack_stream.h"

namespace vzn {

static_assert(SIGNER_RECORD_MAX_SIZE - SIGNER_NAME_OFFSET <= PATH_BUFFER_SIZE, "any signer name fits signerName");

// The block numbers the digests the other way round from the options; an
// unknown selector keeps the current choice.
uint32_t DigestChoice(uint16_t selector, uint32_t current) {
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

int32_t CheckChain(const AuthenticityBlock& block, const uint8_t* digest, uint32_t digestSize,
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

}  // namespace vzn
