// Makes the build's master key pair when the build is given none: the private
// key (owner-only) for whoever certifies signers, and the 258-byte public
// record that the engine is built with. An existing pair is kept, so that a
// rebuild never invalidates certificates made with it.
#include <cstdio>
#include <string>

#include "pack/keys/key_files.h"
#include "pack/keys/rsa_private.h"

namespace {

bool Exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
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
  vzn::RsaPrivateKey key;
  if (!vzn::RsaGenerateKey(vzn::RSA_MAX_MODULUS_BITS, vzn::RSA_DEFAULT_PUBLIC_EXPONENT, key)) {
    std::fprintf(stderr, "vzn_master_keygen: no key could be made\n");
    return 1;
  }
  std::string error;
  if (!vzn::WritePrivateKeyFile(folder + "/master.key", key, &error) ||
      !vzn::WritePublicKeyFile(publicPath, vzn::RsaPublicKeyRecord(key), &error)) {
    std::fprintf(stderr, "vzn_master_keygen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
