/*
 * Reads and writes the two kinds of key file on top of plain whole-file helpers. A private key is
 * a marked, fixed-size record whose fields are visited in one shared order for both directions,
 * and the buffers that carry it are wiped after use. A public key is the bare bytes of its record
 * in memory.
 */
#include "pack/keys/key_files.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "crypto/wipe.h"
#include "fs/owner_only_file.h"
#include "pack/le_bytes.h"

namespace vzn {

namespace {

constexpr char PRIVATE_KEY_MAGIC[] = "VZNPRIV1";
// Leaves out the literal's closing zero byte, which is not part of the file.
constexpr size_t PRIVATE_KEY_MAGIC_SIZE = sizeof PRIVATE_KEY_MAGIC - 1;
// 8 + 4 + 3 * 128 + 5 * 64 = 716 bytes.
constexpr size_t PRIVATE_KEY_FILE_SIZE = PRIVATE_KEY_MAGIC_SIZE + 4 + 3 * RSA_MAX_MODULUS_LENGTH +
                                         5 * RSA_PRIME_LENGTH;
static_assert(PRIVATE_KEY_FILE_SIZE == 716, "the private-key file layout");

// The numbers of a private key in file order.
template <typename Key, typename Visit>
void ForEachKeyField(Key& key, Visit visit) {
  // This order is the file layout: the writer passes a const key and the reader a mutable one, so
  // a change here alters both alike and makes existing files unreadable.
  visit(key.modulus, sizeof key.modulus);
  visit(key.publicExponent, sizeof key.publicExponent);
  visit(key.privateExponent, sizeof key.privateExponent);
  visit(key.p, sizeof key.p);
  visit(key.q, sizeof key.q);
  visit(key.dp, sizeof key.dp);
  visit(key.dq, sizeof key.dq);
  visit(key.qInv, sizeof key.qInv);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (in) bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A failed open sets the fail bit and ends in the error below, with bytes untouched; an empty
  // file is a success with empty bytes.
  if (in.good() || in.eof()) return true;
  *error = path + ": cannot read";
  return false;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The flush pushes buffered bytes out now, so that a write error shows here and not unnoticed in
  // the destructor.
  if (out.flush()) return true;
  *error = path + ": cannot write";
  return false;
}

bool WritePrivateKeyFile(const std::string& path, const RsaPrivateKey& key, std::string* error) {
  std::string data(PRIVATE_KEY_MAGIC, PRIVATE_KEY_MAGIC_SIZE);
  AppendLe32(&data, key.bits);
  ForEachKeyField(key, [&data](const uint8_t* bytes, size_t size) {
    data.append(reinterpret_cast<const char*>(bytes), size);
  });
  const char* reason = nullptr;
  const bool written = WriteOwnerOnlyFile(path.c_str(), data.data(), data.size(), &reason);
  // Wiped before the result is looked at, so that the failure path does not leave the key in the
  // buffer either.
  WipeBytes(&data[0], static_cast<uint32_t>(data.size()));
  if (!written) *error = path + ": " + reason;
  return written;
}

bool ReadPrivateKeyFile(const std::string& path, RsaPrivateKey* key, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, &data, error)) return false;
  // The exact size is settled first: the fixed offsets below then stay inside data.
  const bool valid = data.size() == PRIVATE_KEY_FILE_SIZE &&
                     data.compare(0, PRIVATE_KEY_MAGIC_SIZE, PRIVATE_KEY_MAGIC) == 0;
  if (valid) {
    // The bit count sits in bytes 8 to 11, and the modulus starts at 12.
    key->bits = static_cast<uint32_t>(GetLe(data, PRIVATE_KEY_MAGIC_SIZE, 4));
    size_t offset = PRIVATE_KEY_MAGIC_SIZE + 4;
    ForEachKeyField(*key, [&data, &offset](uint8_t* bytes, size_t size) {
      std::memcpy(bytes, data.data() + offset, size);
      offset += size;
    });
  }
  if (!data.empty()) WipeBytes(&data[0], static_cast<uint32_t>(data.size()));
  // The key is already filled in when the bit count is refused, so a caller must go by the result.
  if (valid && key->bits > 0 && key->bits <= RSA_MAX_MODULUS_BITS) return true;
  *error = path + ": not a private-key file";
  return false;
}

bool WritePublicKeyFile(const std::string& path, const RsaPublicKey& key, std::string* error) {
  return WriteWholeFile(path, std::string(reinterpret_cast<const char*>(&key), sizeof key), error);
}

bool ReadPublicKeyFile(const std::string& path, RsaPublicKey* key, std::string* error) {
  std::string data;
  if (!ReadWholeFile(path, &data, error)) return false;
  // An exact match is needed for the copy below to fill the record without reading past data.
  if (data.size() != sizeof *key) {
    *error = path + ": not a public-key file";
    return false;
  }
  std::memcpy(key, data.data(), sizeof *key);
  return true;
}

}  // namespace vzn
