#pragma once
// Key files, this tool's own formats. Paths are native.
// - private key: the 8 bytes "VZNPRIV1", bits as 32-bit little-endian, then
//   modulus, public and private exponent (128 bytes each) and p, q, dp, dq,
//   qInv (64 bytes each), numbers as in RsaPrivateKey; 716 bytes in all. On
//   POSIX it is created readable and writable by its owner only (0600).
// - public key: the 258-byte RsaPublicKey record as it is.
// It depends on nothing of the engine beyond the RSA records, so that the
// build's master key generator can use it before the engine exists.
#include <string>

#include "crypto/rsa.h"
#include "pack/keys/rsa_private.h"

namespace vzn {

bool WritePrivateKeyFile(const std::string& path, const RsaPrivateKey& key, std::string* error);
bool ReadPrivateKeyFile(const std::string& path, RsaPrivateKey* key, std::string* error);
bool WritePublicKeyFile(const std::string& path, const RsaPublicKey& key, std::string* error);
bool ReadPublicKeyFile(const std::string& path, RsaPublicKey* key, std::string* error);

// Whole files as bytes; false with a message naming the path.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace vzn
