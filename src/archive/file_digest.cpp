/*
 * Runs one of three hashes behind a single context: Init records the choice beside the union, and
 * Update and Final branch on it, so Init must come first.
 */
#include "archive/file_digest.h"

namespace vzn {

void FileDigestInit(SignedFileDigest& digest, uint32_t choice) {
  digest.choice = choice;
  if (choice == DIGEST_CHOICE_SHA512) {
    Sha512Init(digest.sha512);
  } else if (choice == DIGEST_CHOICE_SHA256) {
    Sha256Init(digest.sha256);
  } else {
    // Any other value, say 7, is stored as MD5, so that choice names the union member in use.
    digest.choice = DIGEST_CHOICE_MD5;
    Md5Init(digest.md5);
  }
}

void FileDigestUpdate(SignedFileDigest& digest, const uint8_t* bytes, uint32_t count) {
  if (digest.choice == DIGEST_CHOICE_SHA512) {
    Sha512Update(digest.sha512, bytes, count);
  } else if (digest.choice == DIGEST_CHOICE_SHA256) {
    Sha256Update(digest.sha256, bytes, count);
  } else {
    Md5Update(digest.md5, bytes, count);
  }
}

uint32_t FileDigestFinal(SignedFileDigest& digest, uint8_t out[FILE_DIGEST_MAX_SIZE]) {
  if (digest.choice == DIGEST_CHOICE_SHA512) {
    Sha512Final(out, digest.sha512);
    return 64;
  }
  if (digest.choice == DIGEST_CHOICE_SHA256) {
    Sha256Final(out, digest.sha256);
    return 32;
  }
  Md5Final(out, digest.md5);
  return 16;
}

}  // namespace vzn
