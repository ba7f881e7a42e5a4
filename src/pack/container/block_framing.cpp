/*
 * Builds checked blocks from their bodies and wraps them for the file. SealBlock puts the header
 * in front of a body, and ResealBlock renews the check of a block changed in place; both rely on
 * HeaderCheck. Frame then takes a sealed block and either copies it or pads and encrypts it,
 * depending on whether the constructor made a key.
 */
#include "pack/container/block_framing.h"

#include "crypto/blowfish.h"
#include "crypto/crc32.h"
#include "crypto/wipe.h"
#include "pack/container/block_format.h"
#include "pack/le_bytes.h"

namespace vzn {

uint16_t HeaderCheck(const uint8_t* block, uint32_t size) {
  // A block of 7 bytes has its bytes 2 to 6 covered. Without the test, a size of 0 or 1 would wrap
  // to a huge count.
  const uint32_t covered = size > 2 ? size - 2 : 0;
  return static_cast<uint16_t>(Crc32Update(0xFFFFFFFFu, block + 2, covered));
}

namespace {

void PutHeaderCheck(std::string* bytes, size_t offset, uint32_t size) {
  const uint8_t* block = reinterpret_cast<const uint8_t*>(bytes->data() + offset);
  PutLe(bytes, offset, HeaderCheck(block, size), 2);
}

}  // namespace

bool SealBlock(uint8_t type, uint16_t flags, const std::string& body, std::string* block,
               std::string* error) {
  const size_t size = BLOCK_HEADER_SIZE + body.size();
  if (size > MAX_BLOCK_SIZE) {
    *error = "a '" + std::string(1, static_cast<char>(type)) + "' block of " +
             std::to_string(size) + " bytes passes the 65,535 that its size field can say";
    return false;
  }
  block->clear();
  // Holds the place of the check, which is computed last because it covers the type, flags, size
  // and body.
  AppendLe16(block, 0);
  block->push_back(static_cast<char>(type));
  AppendLe16(block, flags);
  AppendLe16(block, static_cast<uint16_t>(size));
  block->append(body);
  PutHeaderCheck(block, 0, static_cast<uint32_t>(size));
  return true;
}

bool ResealBlock(std::string* bytes, size_t offset) {
  // The offset is compared first, so that the subtraction cannot wrap.
  if (offset > bytes->size() || bytes->size() - offset < BLOCK_HEADER_SIZE) return false;
  const uint32_t size = static_cast<uint32_t>(GetLe(*bytes, offset + 5, 2));
  if (bytes->size() - offset < size) return false;
  PutHeaderCheck(bytes, offset, size);
  return true;
}

BlockFraming::BlockFraming() = default;

BlockFraming::BlockFraming(const std::string& directoryPassword)
    : key_(std::make_unique<BlowfishContext>()) {
  DeriveDirectoryKey(directoryPassword.data(), static_cast<uint32_t>(directoryPassword.size()),
                     *key_);
}

BlockFraming::~BlockFraming() {
  // Runs before key_ frees its memory, while the key schedule can still be overwritten.
  if (key_) WipeBytes(key_.get(), sizeof *key_);
}

bool BlockFraming::Frame(const std::string& block, std::string* framed, std::string* error) const {
  if (!key_) {
    *framed = block;
    return true;
  }
  // Rounds up to whole cipher blocks: 13 bytes become 16, or 18 in the file with the length.
  const size_t padded = (block.size() + HEADER_CIPHER_BLOCK_SIZE - 1) / HEADER_CIPHER_BLOCK_SIZE *
                        HEADER_CIPHER_BLOCK_SIZE;
  // A block of 65,529 bytes passes SealBlock but pads to 65,536, one more than the length can say.
  if (padded > 0xFFFF) {
    *error = "a block of " + std::to_string(block.size()) +
             " bytes is too large for encrypted headers (at most 65,528)";
    return false;
  }
  framed->clear();
  AppendLe16(framed, static_cast<uint16_t>(padded));
  framed->append(block);
  framed->append(padded - block.size(), '\0');
  // Encryption starts behind the length, which stays readable.
  uint8_t* cipher = reinterpret_cast<uint8_t*>(&(*framed)[ENCRYPTED_LENGTH_SIZE]);
  BlowfishEncryptRun(cipher, static_cast<uint32_t>(padded), *key_);
  return true;
}

}  // namespace vzn
