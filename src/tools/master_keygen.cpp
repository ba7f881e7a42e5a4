// Makes the build's master key pair when the build is given none: the private
// key (owner-only) for whoever certifies signers, and the 258-byte public
// record that the engine is built with. An existing pair is kept, so that a
// rebuild never invalidates certificates made with it.
#include <cstdio>
#include <string>

#include "pack/rsa_private.h"
#include "sys/randomness.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using vzn::RsaPrivateKey;

bool Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

std::FILE* CreateOwnerOnly(const std::string& path) {
#ifndef _WIN32
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  return descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

bool WriteAll(std::FILE* file, const void* bytes, size_t count) {
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, count, file) == count;
  return std::fclose(file) == 0 && written;
}

// The signing tool's private key file: "VZNPRIV1", bits (32-bit little-endian),
// then the numbers as RsaPrivateKey holds them.
bool WritePrivate(const std::string& path, const RsaPrivateKey& key) {
  std::string bytes = "VZNPRIV1";
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(key.bits >> shift));
  const auto append = [&bytes](const uint8_t* number, size_t size) {
    bytes.append(reinterpret_cast<const char*>(number), size);
  };
  append(key.modulus, sizeof key.modulus);
  append(key.publicExponent, sizeof key.publicExponent);
  append(key.privateExponent, sizeof key.privateExponent);
  append(key.p, sizeof key.p);
  append(key.q, sizeof key.q);
  append(key.dp, sizeof key.dp);
  append(key.dq, sizeof key.dq);
  append(key.qInv, sizeof key.qInv);
  return WriteAll(CreateOwnerOnly(path), bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vzn_master_keygen FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string publicPath = folder + "/master.pub";
  if (Exists(publicPath)) return 0;
  RsaPrivateKey key;
  if (!vzn::RsaGenerateKey(vzn::RSA_MAX_MODULUS_BITS, vzn::RSA_DEFAULT_PUBLIC_EXPONENT, key)) {
    std::fprintf(stderr, "vzn_master_keygen: no key could be made\n");
    return 1;
  }
  const vzn::RsaPublicKey record = vzn::RsaPublicKeyRecord(key);
  if (!WritePrivate(folder + "/master.key", key) ||
      !WriteAll(std::fopen(publicPath.c_str(), "wb"), &record, sizeof record)) {
    std::fprintf(stderr, "vzn_master_keygen: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
