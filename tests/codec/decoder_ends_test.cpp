// The decoders' two ends: an entry decoded from memory gives the same bytes
// and result as the same entry read by the archive object's own source, with
// its packed data cut into volume parts of odd sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypto/test_bytes.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/method5_encoder.h"
#include "pack/encode/method_choice.h"
#include "unpack/memory_ends.h"
#include "unpack/unpack_harness.h"
#include "unpack/unpacker.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::CrcOf;
using testing::UnpackHarness;

// Pack gives this code to the encoder's settings and, shifted left by 8, to the entry record, so
// that the decoder works with the window the data was packed for.
constexpr uint32_t kDictionaryCode = 2;

// Write appends, so output holds the decoded bytes in order however many calls deliver them, and
// its 0 lets decoding go on.
class CollectingSink final : public DiscardingSink {
 public:
  int32_t Write(const uint8_t* bytes, uint32_t count) override {
    output.insert(output.end(), bytes, bytes + count);
    return 0;
  }
  Bytes output;
};

// Text with enough randomness that every method's packed data spans several
// of the bit reader's refills.
Bytes Contents() {
  const Bytes noise = testing_bytes::RandomBytes(60000, 21);
  Bytes bytes;
  for (size_t i = 0; i < noise.size(); ++i) {
    // A noise byte of 100 gives "w3" and a newline, as 100 % 97 is 3 and 100 divides by 5. Each
    // word takes 3 or 4 bytes, so the text is 180,000 to 240,000 bytes long.
    const std::string word = "w" + std::to_string(noise[i] % 97) + (noise[i] % 5 == 0 ? "\n" : " ");
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  return bytes;
}

struct Packed {
  Bytes bytes;
  UnpackEntry entry;
};

// The entry starts with the CRC and size of the plain bytes, and each method then fills in what
// its encoder decides.
Packed Pack(uint32_t method, const Bytes& plain) {
  Packed packed;
  packed.entry = UnpackEntry{11, method, kDictionaryCode << 8, 0, 0, CrcOf(plain, plain.size()), 0, plain.size()};
  if (method == 0) {
    packed.bytes = plain;
  } else if (method == 5) {
    Method5Output output = EncodeMethod5(plain.data(), plain.size(), ByteSampleLayout(plain.size()), {});
    packed.bytes = output.packed;
    packed.entry.crc = output.crc;
  } else {
    LzSettings settings;
    settings.dictionaryCode = kDictionaryCode;
    LzEntryOutput output = LzEncoder(settings).Encode(plain.data(), plain.size(), {});
    packed.bytes = output.packed;
    packed.entry.filterHeaderFlag = output.filterHeaderFlag;
  }
  // Fixed here, so a test that shortens bytes afterwards has an entry that still claims the full
  // packed size.
  packed.entry.packedSize = packed.bytes.size();
  return packed;
}

struct Outcome {
  int32_t result;
  Bytes output;
};

Outcome DecodeFromMemory(const Packed& packed) {
  int32_t result = 0;
  // The unpacker is built on result, and the outcome is read from that variable once DecodeEntry
  // is done.
  Unpacker unpacker(result);
  if (!unpacker.StartRun()) return {result, {}};
  MemorySource source(packed.bytes.data(), packed.bytes.size());
  CollectingSink sink;
  unpacker.DecodeEntry(packed.entry, source, sink);
  return {result, sink.output};
}

// parts: the sizes of every volume part but the last.
Outcome DecodeFromVolumes(const Packed& packed, const std::vector<size_t>& parts) {
  UnpackHarness harness;
  if (!harness.Ready()) return {-1, {}};
  UnpackEntry entry = packed.entry;
  size_t offset = 0;
  for (size_t part : parts) {
    const Bytes piece(packed.bytes.begin() + offset, packed.bytes.begin() + offset + part);
    // Offset 0 marks the first part, so no part may have size 0. Later parts join the archive that
    // is already open.
    if (offset == 0) harness.OpenArchive(piece, 11);
    else harness.AddPart(piece, 3, 0, true);
    offset += part;
  }
  const Bytes last(packed.bytes.begin() + offset, packed.bytes.end());
  // Without parts the offset is still 0: the whole data is one archive and the entry stays as
  // packed.
  if (offset == 0) {
    harness.OpenArchive(last, 11);
  } else {
    // Only the last part carries the entry's CRC; the parts between pass 0. The record itself then
    // describes the first part alone, by its size and the continuation flag.
    harness.AddPart(last, 3, entry.crc, false);
    entry.packedSize = parts[0];
    entry.flags |= testing::FLAG_CONTINUES;
  }
  harness.OpenOutput();
  const int32_t result = harness.Decode(entry);
  return {result, harness.Output()};
}

TEST(DecoderEndsTest, MemoryAndVolumePartsGiveTheSameBytes) {
  struct Case {
    uint32_t method;
    std::vector<size_t> parts;
  };
  // The parts {1, 16383, 7} cut the data at offsets 1, 16,384 and 16,391.
  const Case cases[] = {
      {0, {}}, {0, {1, 16383, 7}}, {0, {65537, 3}},
      {3, {}}, {3, {1, 16383, 7}}, {3, {4093, 20011}},
      {5, {}}, {5, {1, 16383, 7}}, {5, {4093, 20011}},
  };
  const Bytes plain = Contents();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << c.method << ", " << c.parts.size() + 1 << " parts");
    const Packed packed = Pack(c.method, plain);
    size_t cut = 0;
    for (size_t part : c.parts) cut += part;
    // Strictly greater, so that each cut falls inside the data and the last part has at least one
    // byte.
    ASSERT_GT(packed.bytes.size(), cut);
    const Outcome memory = DecodeFromMemory(packed);
    EXPECT_EQ(memory.result, 0);
    EXPECT_TRUE(memory.output == plain);
    const Outcome volumes = DecodeFromVolumes(packed, c.parts);
    EXPECT_EQ(volumes.result, 0);
    EXPECT_TRUE(volumes.output == plain);
  }
}

// Packed data that ends before the entry says: memory ends as a file does.
TEST(DecoderEndsTest, ShortDataEndsAlikeInMemoryAndInAFile) {
  const Bytes plain = Contents();
  for (uint32_t method : {0u, 3u, 5u}) {
    SCOPED_TRACE(method);
    Packed packed = Pack(method, plain);
    // Cut after Pack, so the size and CRC in the entry still describe the whole data.
    packed.bytes.resize(packed.bytes.size() / 2 + 1);
    const Outcome memory = DecodeFromMemory(packed);
    const Outcome file = DecodeFromVolumes(packed, {});
    EXPECT_NE(memory.result, 0);
    // Which error comes is left open; it must be the same from both ends, after the same partial
    // output.
    EXPECT_EQ(memory.result, file.result);
    EXPECT_TRUE(memory.output == file.output);
  }
}

}  // namespace
}  // namespace vzn
