#pragma once
// The digest of a signed file, of the kind that the archive options choose.
#include <cstdint>

#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/sha512.h"

namespace vzn {

constexpr uint32_t FILE_DIGEST_MAX_SIZE = 64;

// The archive options' digest choice.
constexpr uint32_t DIGEST_CHOICE_MD5 = 0;
constexpr uint32_t DIGEST_CHOICE_SHA256 = 1;
constexpr uint32_t DIGEST_CHOICE_SHA512 = 2;

struct SignedFileDigest {
  uint32_t choice;
  union {
    Md5Context md5;
    Sha256Context sha256;
    Sha512Context sha512;
  };
};

void FileDigestInit(SignedFileDigest& digest, uint32_t choice);
void FileDigestUpdate(SignedFileDigest& digest, const uint8_t* bytes, uint32_t count);
// Returns the digest's size: 16, 32 or 64 bytes.
uint32_t FileDigestFinal(SignedFileDigest& digest, uint8_t out[FILE_DIGEST_MAX_SIZE]);

}  // namespace vzn
