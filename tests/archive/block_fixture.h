#pragma once
// Archive blocks built byte by byte for the reader's tests. The header check
// is computed here with a plain bitwise CRC-32, apart from the code under test.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/blowfish.h"

namespace vzn::testing {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutLe32(Bytes& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

inline void PutLe64(Bytes& out, uint64_t value) {
  PutLe32(out, static_cast<uint32_t>(value));
  PutLe32(out, static_cast<uint32_t>(value >> 32));
}

inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) Append(out, part);
  return out;
}

// The low half of the CRC-32 register over bytes 2 to the end, no final inversion.
inline uint16_t HeaderCheck(const Bytes& block) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 2; i < block.size(); ++i) {
    crc ^= block[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return static_cast<uint16_t>(crc);
}

// Stores the check of the block as it stands.
inline Bytes Sealed(Bytes block) {
  const uint16_t check = HeaderCheck(block);
  block[0] = static_cast<uint8_t>(check);
  block[1] = static_cast<uint8_t>(check >> 8);
  return block;
}

// A block of the given type with its size and check filled in.
inline Bytes Block(uint8_t type, uint16_t flags, const Bytes& body) {
  Bytes block = {0, 0, type};
  PutLe16(block, flags);
  PutLe16(block, static_cast<uint32_t>(7 + body.size()));
  Append(block, body);
  return Sealed(block);
}

// A block whose size field says size, whatever its length; sealed over its bytes.
inline Bytes BlockWithSizeField(uint8_t type, uint16_t flags, uint16_t size, const Bytes& body) {
  Bytes block = {0, 0, type};
  PutLe16(block, flags);
  PutLe16(block, size);
  Append(block, body);
  return Sealed(block);
}

// The 25-byte archive header of the payload archive, with other flags.
inline Bytes ArchiveHeader(uint16_t flags) {
  Bytes body = {'-', 'v', 'z', 'n', '-', 0x0B};
  body.resize(18, 0);
  return Block('R', flags, body);
}

inline Bytes EndBlock() { return {0x3E, 0x2B, 0x53, 0x00, 0x00, 0x07, 0x00}; }

struct FileFields {
  std::string name;
  uint16_t flags = 0;
  uint64_t packedSize = 0;
  uint64_t unpackedSize = 0;
  uint32_t crc = 0;
  uint32_t attributes = 0x20;
  uint32_t dosTime = 0;
  uint8_t version = 20;
  uint8_t method = 0;
  uint8_t infoCode = 0;
  uint8_t filterHeaderFlag = 0;
};

// A 'D' block; the 64-bit layout when flags has 0x0080.
inline Bytes FileBlock(const FileFields& fields) {
  Bytes body = {fields.filterHeaderFlag, 0, 0, fields.infoCode, fields.version, fields.method};
  PutLe32(body, fields.crc);
  PutLe32(body, fields.attributes);
  PutLe32(body, fields.dosTime);
  PutLe32(body, static_cast<uint32_t>(fields.packedSize));
  PutLe32(body, static_cast<uint32_t>(fields.unpackedSize));
  if (fields.flags & 0x0080) {
    PutLe32(body, static_cast<uint32_t>(fields.packedSize >> 32));
    PutLe32(body, static_cast<uint32_t>(fields.unpackedSize >> 32));
  }
  PutLe16(body, static_cast<uint32_t>(fields.name.size()));
  Append(body, fields.name);
  return Block('D', fields.flags, body);
}

inline Bytes DirectoryBlock(const std::string& name, uint32_t attributes = 0x10, uint16_t flags = 0) {
  Bytes body;
  PutLe32(body, attributes);
  PutLe16(body, static_cast<uint32_t>(name.size()));
  Append(body, name);
  return Block('V', flags, body);
}

inline Bytes CommentBlock(uint16_t flags, const Bytes& text) {
  Bytes body(6, 0);
  Append(body, text);
  return Block('C', flags, body);
}

inline Bytes ExtensionBlock(const std::string& tag, const Bytes& rest, uint16_t flags = 0) {
  Bytes body(tag.begin(), tag.end());
  Append(body, rest);
  return Block('I', flags, body);
}

inline Bytes ExtendedTimesBlock(uint64_t creation, uint64_t lastAccess, uint64_t lastWrite, uint16_t flags = 0) {
  Bytes times;
  PutLe64(times, creation);
  PutLe64(times, lastAccess);
  PutLe64(times, lastWrite);
  return ExtensionBlock("PHVZ", times, flags);
}

inline Bytes AuxiliaryBlock(uint32_t value, uint64_t countA, uint64_t countB) {
  Bytes body(5, 0);
  PutLe32(body, value);
  PutLe64(body, countB);
  PutLe64(body, countA);
  return Block('X', 0, body);
}

// The encrypted framing: the stored length and the block encrypted under the
// directory password, padded to whole 8-byte cipher blocks.
inline Bytes Encrypted(Bytes block, const std::string& password) {
  block.resize((block.size() + 7) / 8 * 8, 0);
  BlowfishContext context;
  DeriveDirectoryKey(password.c_str(), static_cast<uint32_t>(password.size()), context);
  BlowfishEncryptRun(block.data(), static_cast<uint32_t>(block.size()), context);
  Bytes framed;
  PutLe16(framed, static_cast<uint32_t>(block.size()));
  Append(framed, block);
  return framed;
}

}  // namespace vzn::testing
