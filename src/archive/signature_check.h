#pragma once
// The authenticity block that ends a signed archive, and the records that its
// RSA blocks carry.
#include <cstdint>

#include "archive/archive_records.h"
#include "crypto/rsa.h"
#include "fs/file.h"
#include "sys/result_code.h"

namespace vzn {

constexpr uint32_t AUTHENTICITY_BLOCK_SIZE = 520;
constexpr uint8_t AUTHENTICITY_VERSION = 11;
constexpr uint32_t AUTHENTICITY_VERSION_OFFSET = 7;
constexpr uint32_t AUTHENTICITY_CERTIFICATE_OFFSET = 8;
constexpr uint32_t AUTHENTICITY_CERTIFICATE_SIZE = 3 * RSA_MAX_MODULUS_LENGTH;
constexpr uint32_t AUTHENTICITY_SIGNATURE_OFFSET = AUTHENTICITY_CERTIFICATE_OFFSET + AUTHENTICITY_CERTIFICATE_SIZE;
constexpr uint32_t AUTHENTICITY_SIGNATURE_SIZE = RSA_MAX_MODULUS_LENGTH;
static_assert(AUTHENTICITY_SIGNATURE_OFFSET + AUTHENTICITY_SIGNATURE_SIZE == AUTHENTICITY_BLOCK_SIZE,
              "the signature ends the block");
static_assert(AUTHENTICITY_BLOCK_SIZE % 8 == 0, "an encrypted block decrypts in whole cipher blocks");

// The block's selector (in the flags word) numbers the digests in the
// opposite order from the archive options' digest choice.
constexpr uint16_t SELECTOR_SHA512 = 0;
constexpr uint16_t SELECTOR_SHA256 = 1;
constexpr uint16_t SELECTOR_MD5 = 2;

// The signer record: the signer's key, then a zero-terminated name.
constexpr uint32_t SIGNER_RECORD_MAX_SIZE = 3 * (RSA_MAX_MODULUS_LENGTH - RSA_MIN_PADDING_LENGTH);
constexpr uint32_t SIGNER_NAME_OFFSET = sizeof(RsaPublicKey);
// The signed record: a 64-byte digest field and a DOS date and time.
constexpr uint32_t SIGNED_RECORD_SIZE = 68;
constexpr uint32_t SIGNED_DIGEST_FIELD_SIZE = 64;

struct AuthenticityBlock {
  uint8_t bytes[AUTHENTICITY_BLOCK_SIZE];
};

// Reads and checks the block at the file's position; with encrypted headers
// it sits behind a length prefix and is decrypted with directoryPassword.
// Returns 0 or a result code.
int32_t ReadAuthenticityBlock(FileHandle file, bool encryptedHeaders, const char* directoryPassword,
                              AuthenticityBlock& block);
// The options' digest choice for the block's selector (its flags word).
uint32_t DigestChoice(uint16_t selector, uint32_t current);
// Both RSA steps of the block and the comparison of the signed digest with
// digest: 0 with info filled, or a result code.
int32_t CheckChain(const AuthenticityBlock& block, const uint8_t* digest, uint32_t digestSize,
                   SignatureInfo& info);

}  // namespace vzn
