#pragma once
// The signing side of archive authenticity: key files, signer certificates
// and the 'A' block that follows the last entry.
//
// A certificate file holds the 384 certificate bytes, then the signer name
// with a terminating zero, kept only for display. Key files: pack/key_files.h.
//
// Both signing keys must have 1,024-bit moduli (bits 1,017 to 1,024), because
// the block holds 128-byte RSA blocks.
#include <cstdint>
#include <string>

#include "archive/signature_check.h"
#include "crypto/rsa.h"
#include "pack/keys/key_files.h"
#include "pack/keys/rsa_private.h"

namespace vzn {

// Each certificate block carries at most this much of the signer record.
constexpr uint32_t CERTIFICATE_PIECE_SIZE = RSA_MAX_MODULUS_LENGTH - RSA_MIN_PADDING_LENGTH;
static_assert(3 * CERTIFICATE_PIECE_SIZE == SIGNER_RECORD_MAX_SIZE, "three blocks carry the record");
static_assert(SIGNED_RECORD_SIZE <= CERTIFICATE_PIECE_SIZE, "the signed record fits one block");
// The name and its terminator share the record with the public key.
constexpr uint32_t MAX_SIGNER_NAME_LENGTH = SIGNER_RECORD_MAX_SIZE - SIGNER_NAME_OFFSET - 1;

// The block's numbering of the file digest.
enum class DigestSelector : uint16_t { Sha512 = SELECTOR_SHA512, Sha256 = SELECTOR_SHA256, Md5 = SELECTOR_MD5 };

// The digest of bytes under selector, in its first 16, 32 or 64 bytes of digest
// (the rest set to zero).
void FileDigest(DigestSelector selector, const uint8_t* bytes, size_t count,
                uint8_t digest[SIGNED_DIGEST_FIELD_SIZE]);

// The 384 bytes that certify signerPublic and signerName under the master key.
// False for a name longer than MAX_SIGNER_NAME_LENGTH or holding a zero byte,
// or a key of the wrong size.
bool MakeSignerCertificate(const RsaPrivateKey& masterPrivate, const RsaPublicKey& signerPublic,
                           const std::string& signerName, std::string* certificate,
                           std::string* error);
bool WriteCertificateFile(const std::string& path, const std::string& certificate,
                          const std::string& signerName, std::string* error);
// signerName may be null.
bool ReadCertificateFile(const std::string& path, std::string* certificate,
                         std::string* signerName, std::string* error);

// The 520-byte 'A' block: digest is the full field of FileDigest, dosTime the
// local MS-DOS date (high half) and time of signing.
bool MakeAuthenticityBlock(const std::string& certificate, const RsaPrivateKey& signerPrivate,
                           DigestSelector selector, const uint8_t digest[SIGNED_DIGEST_FIELD_SIZE],
                           uint32_t dosTime, std::string* block, std::string* error);

struct ArchiveSignature {
  std::string certificate;
  const RsaPrivateKey* signerKey = nullptr;
  DigestSelector selector = DigestSelector::Sha512;
  uint32_t dosTime = 0;
  std::string directoryPassword;  // the archive's, when its headers are encrypted
};

// Signs a finished archive held whole in file: it must end with the end block
// (framed as the archive frames its blocks), and its archive header must
// already carry the signed flag (ARCHIVE_SIGNED in the description's
// extraFlags), since the signature covers that header. The end block is moved
// behind a new 'A' block that covers every byte before it, stub and payload of
// an installer included. Each volume of a set is signed this way on its own.
bool SignArchiveBytes(std::string* file, const ArchiveSignature& signature, std::string* error);
// The same for a file on disk, rewritten in place.
bool SignArchiveFile(const std::string& path, const ArchiveSignature& signature, std::string* error);

}  // namespace vzn
