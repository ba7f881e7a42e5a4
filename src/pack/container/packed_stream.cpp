/*
 * Presents an entry's packed data as a byte range that can be read at any granule-aligned offset,
 * encrypted on the fly if need be. Open must succeed first: it chooses the source, derives the key
 * and fixes the size that the other methods use. The presence of key_ is what marks the stream as
 * encrypted. Reads need no order, because ECB encrypts each block independently of the others.
 */
#include "pack/container/packed_stream.h"

#include <algorithm>
#include <cstring>

#include "crypto/aes_encrypt.h"
#include "crypto/entry_key.h"
#include "crypto/wipe.h"
#include "pack/container/block_format.h"

namespace vzn {

namespace {

// The method's output. Encoders for the compressed methods plug in here.
bool MethodOutput(const EntryDescription& entry, ContentSource* output, std::string* error) {
  // Packed bytes that the entry already has take precedence, whatever its method.
  if (entry.packed) {
    *output = *entry.packed;
    return true;
  }
  if (entry.method == 0) {
    *output = entry.contents;
    return true;
  }
  *error = "method " + std::to_string(entry.method) + " has no encoder: give its packed bytes";
  return false;
}

// With AES blocks of 16 bytes, 17 becomes 32, while 16 and 0 stay as they are.
uint64_t RoundUpToCipherBlocks(uint64_t size) {
  return (size + ENTRY_CIPHER_BLOCK_SIZE - 1) / ENTRY_CIPHER_BLOCK_SIZE * ENTRY_CIPHER_BLOCK_SIZE;
}

}  // namespace

PackedStream::PackedStream() = default;
PackedStream::PackedStream(PackedStream&&) noexcept = default;
PackedStream& PackedStream::operator=(PackedStream&&) noexcept = default;

PackedStream::~PackedStream() {
  if (key_) WipeBytes(key_.get(), sizeof *key_);
}

bool PackedStream::Open(const EntryDescription& entry, std::string* error) {
  if (!MethodOutput(entry, &output_, error)) return false;
  size_ = output_.Size();
  if (entry.encryption == 0) return true;
  if (entry.encryption != AES_KIND_128 && entry.encryption != AES_KIND_256) {
    *error = "encryption kind " + std::to_string(entry.encryption) + " is neither 1 nor 2";
    return false;
  }
  if (entry.password.size() > MAX_PASSWORD_LENGTH) {
    *error = "an entry password has at most 271 bytes";
    return false;
  }
  key_ = std::make_unique<AesEncryptContext>();
  DeriveEntryEncryptKey(entry.password.data(), static_cast<uint32_t>(entry.password.size()),
                        entry.encryption, *key_);
  // From here on size_ may exceed output_.Size(); the difference is the padding that Read
  // supplies.
  size_ = RoundUpToCipherBlocks(size_);
  return true;
}

uint32_t PackedStream::Granule() const { return key_ ? ENTRY_CIPHER_BLOCK_SIZE : 1; }

bool PackedStream::Read(uint64_t offset, uint8_t* out, size_t count, std::string* error) const {
  // Compares count with what is left instead of adding it to offset, so that a huge count cannot
  // overflow the sum.
  if (offset > size_ || size_ - offset < count || offset % Granule() != 0 ||
      count % Granule() != 0) {
    *error = "packed data read outside its blocks";
    return false;
  }
  // For 40 bytes of output padded to 48, a read of 16 bytes at offset 32 takes 8 from the output
  // and fills 8 with zeros.
  const uint64_t available = offset < output_.Size() ? output_.Size() - offset : 0;
  const size_t fromOutput = static_cast<size_t>(std::min<uint64_t>(count, available));
  if (!output_.Read(offset, out, fromOutput)) {
    *error = "cannot read the data at offset " + std::to_string(offset);
    return false;
  }
  std::memset(out + fromOutput, 0, count - fromOutput);  // the padding of the last cipher block
  // Encrypts in place, after the padding is set, since the padding is part of the last block.
  if (key_) EncryptPacked(out, static_cast<uint32_t>(count), *key_);
  return true;
}

}  // namespace vzn
