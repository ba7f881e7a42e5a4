/*
 * Lays out the fields of entry and extension blocks in the order the format stores them. File and
 * directory entries collect a body, end it with the length-prefixed name and pass it to SealBlock,
 * which adds the header and the check. Extension blocks come back as RawBlock values instead, with
 * type, flags and body still apart. The assertions tie the field sizes to the name offsets in
 * block_format.h.
 */
#include "pack/container/entry_blocks.h"

#include "pack/container/block_format.h"
#include "pack/container/block_framing.h"
#include "pack/le_bytes.h"

namespace vzn {

namespace {

// The largest size that still fits the narrow layout; one byte more needs the wide one.
constexpr uint64_t kNarrowLimit = 0xFFFFFFFFu;

// Filter-header flag, two unused bytes, info code, version, method, then CRC,
// attributes, time and the two sizes.
constexpr uint32_t kFileFixedFields = 1 + 2 + 1 + 1 + 1 + 5 * 4;
constexpr uint32_t kNameLengthSize = 2;
// 7 + 26 + 2 = 35. A field added to the body without a change here would move the name away from
// its declared offset.
static_assert(BLOCK_HEADER_SIZE + kFileFixedFields + kNameLengthSize ==
                  FILE_BLOCK_NARROW_NAME_OFFSET,
              "name after the fixed fields");
static_assert(FILE_BLOCK_NARROW_NAME_OFFSET + 2 * 4 == FILE_BLOCK_WIDE_NAME_OFFSET,
              "two high halves before the name");
static_assert(BLOCK_HEADER_SIZE + 4 + kNameLengthSize == DIRECTORY_BLOCK_NAME_OFFSET,
              "attributes before the name");
static_assert(BLOCK_HEADER_SIZE + 4 + 3 * 8 == EXTENDED_TIMES_BLOCK_SIZE, "tag and three times");

bool AppendName(const std::string& name, std::string* body, std::string* error) {
  // Guards the 16-bit length alone. The whole block has the same limit, so in a narrow file block
  // SealBlock already refuses names above 65,500 bytes.
  if (name.size() > 0xFFFF) {
    *error = "a stored name of " + std::to_string(name.size()) + " bytes passes 65,535";
    return false;
  }
  AppendLe16(body, static_cast<uint16_t>(name.size()));
  body->append(name);
  return true;
}

}  // namespace

bool NeedsWideSizes(uint64_t packedSize, uint64_t unpackedSize) {
  return packedSize > kNarrowLimit || unpackedSize > kNarrowLimit;
}

bool FileEntryBlock(const FileBlockFields& f, std::string* block, std::string* error) {
  // The flag decides the layout, not the sizes: small sizes with the flag set still get high
  // halves, of zero.
  const bool wide = (f.flags & ENTRY_LARGE_SIZES) != 0;
  if (!wide && NeedsWideSizes(f.packedSize, f.unpackedSize)) {
    *error = "sizes above 4 GiB need the 64-bit layout";
    return false;
  }
  std::string body;
  body.push_back(static_cast<char>(f.filterHeaderFlag));
  AppendLe16(&body, 0);
  body.push_back(static_cast<char>(f.infoCode));
  body.push_back(static_cast<char>(f.version));
  body.push_back(static_cast<char>(f.method));
  AppendLe32(&body, f.crc);
  AppendLe32(&body, f.attributes);
  AppendLe32(&body, f.dosTime);
  // The casts keep the low 32 bits. For 5 GiB, 0x140000000, this stores 0x40000000 and the high
  // half below stores 1.
  AppendLe32(&body, static_cast<uint32_t>(f.packedSize));
  AppendLe32(&body, static_cast<uint32_t>(f.unpackedSize));
  if (wide) {
    AppendLe32(&body, static_cast<uint32_t>(f.packedSize >> 32));
    AppendLe32(&body, static_cast<uint32_t>(f.unpackedSize >> 32));
  }
  // The name goes last, behind the optional high halves, which is why its offset is 35 or 43. A
  // name that is too long stops here, before block is touched.
  return AppendName(f.name, &body, error) &&
         SealBlock(BLOCK_FILE, f.flags, body, block, error);
}

bool DirectoryEntryBlock(uint16_t flags, uint32_t attributes, const std::string& name,
                         std::string* block, std::string* error) {
  std::string body;
  AppendLe32(&body, attributes);
  return AppendName(name, &body, error) &&
         SealBlock(BLOCK_DIRECTORY, flags, body, block, error);
}

// The array type admits four letters and their terminator; the count of 4 keeps the terminator out
// of the block.
RawBlock ExtensionBlock(const char (&tag)[5], const std::string& body) {
  return RawBlock{BLOCK_EXTENSION, 0, std::string(tag, 4) + body};
}

RawBlock ExtendedTimesBlock(const ExtendedTimes& times) {
  // Three times of 8 bytes and the tag make a body of 28, so the sealed block has 35 bytes.
  std::string body;
  AppendLe64(&body, times.creation);
  AppendLe64(&body, times.lastAccess);
  AppendLe64(&body, times.lastWrite);
  return ExtensionBlock("PHVZ", body);
}

}  // namespace vzn
