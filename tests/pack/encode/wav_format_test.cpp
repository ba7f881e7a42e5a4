/*
 * Checks that the samples of a WAV file are located correctly, and that unsuitable or damaged
 * files are refused. The helpers build files in memory, chunk by chunk, and can give a chunk a
 * size that its body does not have. FindWavLayout then splits the file into raw bytes before the
 * samples, the samples, and raw bytes after them. The tests compare these three parts with sums
 * done by hand, or only require that they cover the data exactly.
 */
#include "pack/encode/wav_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vzn {
namespace {

using Bytes = std::vector<uint8_t>;

void AppendLe(Bytes* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

// The pad byte follows the real body's length, not the claimed size, so a false claim changes only
// the header field. The id must have at least four characters, as exactly four are copied.
void AppendChunk(Bytes* out, const char* id, const Bytes& body, uint32_t claimedSize) {
  out->insert(out->end(), id, id + 4);
  AppendLe(out, claimedSize, 4);
  out->insert(out->end(), body.begin(), body.end());
  if (body.size() % 2 != 0) out->push_back(0);
}

// The body is 16 bytes long, with the frame size at offset 12; a test below overwrites that field.
Bytes PlainFormat(uint16_t tag, uint16_t channels, uint16_t bits) {
  Bytes body;
  AppendLe(&body, tag, 2);
  AppendLe(&body, channels, 2);
  AppendLe(&body, 44100, 4);
  AppendLe(&body, 44100u * channels * bits / 8, 4);
  AppendLe(&body, channels * bits / 8, 2);
  AppendLe(&body, bits, 2);
  return body;
}

// The plain 16 bytes grow to 40 here, which moves the samples from offset 44 to 68. The
// subformat's first byte is the only part of the GUID that varies: 1 is accepted below and 3
// refused.
Bytes ExtensibleFormat(uint16_t channels, uint16_t bits, uint8_t subformatFirstByte) {
  Bytes body = PlainFormat(0xFFFE, channels, bits);
  AppendLe(&body, 22, 2);    // size of the extension
  AppendLe(&body, bits, 2);  // valid bits
  AppendLe(&body, 3, 4);     // channel mask
  const uint8_t guid[16] = {subformatFirstByte, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  body.insert(body.end(), guid, guid + 16);
  return body;
}

struct Chunk {
  std::string id;
  Bytes body;
  // 64 bits hold both the -1 mark and every 32-bit size, such as the 0xFFFFFFF0 used below.
  int64_t claimedSize = -1;  // -1: the body's size
};

Bytes Riff(const std::vector<Chunk>& chunks) {
  Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    const uint32_t claimed = chunk.claimedSize < 0 ? uint32_t(chunk.body.size()) : uint32_t(chunk.claimedSize);
    AppendChunk(&file, chunk.id.c_str(), chunk.body, claimed);
  }
  // The RIFF size leaves out its own field and the id before it, and can be filled in only once
  // all chunks are appended.
  const uint32_t riffSize = uint32_t(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(riffSize >> (8 * i));
  return file;
}

TEST(WavFormatTest, FindsTheSamplesOfPcmFiles) {
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    uint32_t leading, samples, trailing;
    uint8_t channels, bits;
  };
  const Bytes samples1000(1000, 0x40);
  // Leading bytes are 12 for the RIFF header, 8 + 16 for fmt and 8 for the data header, 44 in all;
  // a LIST of 5 bytes adds 8 + 5 + 1 and gives 58. Samples are whole frames: 1002 bytes of 4-byte
  // frames give 1000 and leave 2, and 999 bytes of 2-byte frames give 998, leaving one byte and
  // the pad.
  const Case cases[] = {
      {"16-bit stereo", {{"fmt ", PlainFormat(1, 2, 16)}, {"data", samples1000}}, 44, 1000, 0, 2, 16},
      {"8-bit mono", {{"fmt ", PlainFormat(1, 1, 8)}, {"data", samples1000}}, 44, 1000, 0, 1, 8},
      {"extensible", {{"fmt ", ExtensibleFormat(2, 16, 1)}, {"data", samples1000}}, 68, 1000, 0, 2, 16},
      // An odd chunk is padded to an even size before the next one.
      {"odd chunk before data",
       {{"fmt ", PlainFormat(1, 1, 16)}, {"LIST", Bytes(5, 'x')}, {"data", samples1000}},
       58, 1000, 0, 1, 16},
      {"chunk after data",
       {{"fmt ", PlainFormat(1, 2, 8)}, {"data", samples1000}, {"LIST", Bytes(10, 'x')}},
       44, 1000, 18, 2, 8},
      // The frames that the file holds, the half frame at its end raw.
      {"truncated data", {{"fmt ", PlainFormat(1, 2, 16)}, {"data", Bytes(1002, 1), 50000}},
       44, 1000, 2, 2, 16},
      // An odd data chunk's pad byte and the partial frame stay raw.
      {"odd data of 8-bit stereo", {{"fmt ", PlainFormat(1, 2, 8)}, {"data", Bytes(999, 1)}},
       44, 998, 2, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Riff(c.chunks);
    PcmLayout layout = {};
    ASSERT_TRUE(FindWavLayout(file.data(), file.size(), &layout));
    EXPECT_EQ(layout.leadingRaw, c.leading);
    EXPECT_EQ(layout.sampleBytes, c.samples);
    EXPECT_EQ(layout.trailingRaw, c.trailing);
    // The sum is taken in 64 bits so that parts too large for the file cannot wrap round to its
    // size.
    EXPECT_EQ(uint64_t(layout.leadingRaw) + layout.sampleBytes + layout.trailingRaw, file.size());
    EXPECT_EQ(layout.channels, c.channels);
    EXPECT_EQ(layout.bitsPerSample, c.bits);
  }
}

TEST(WavFormatTest, RefusesWhatMethod5CannotCode) {
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
  };
  const Bytes data(400, 7);
  // Each row spoils one thing in an otherwise acceptable file, so a refusal points to that check.
  // The row cut short has the extensible tag but only the 16 plain bytes, without a subformat to
  // read.
  const Case cases[] = {
      {"float samples", {{"fmt ", PlainFormat(3, 2, 16)}, {"data", data}}},
      {"24 bits", {{"fmt ", PlainFormat(1, 2, 24)}, {"data", data}}},
      {"three channels", {{"fmt ", PlainFormat(1, 3, 16)}, {"data", data}}},
      {"extensible, not PCM", {{"fmt ", ExtensibleFormat(2, 16, 3)}, {"data", data}}},
      {"extensible, cut short", {{"fmt ", Bytes(PlainFormat(0xFFFE, 2, 16))}, {"data", data}}},
      {"short fmt", {{"fmt ", Bytes(14, 1)}, {"data", data}}},
      {"fmt beyond the file", {{"fmt ", PlainFormat(1, 2, 16), 5000}}},
      {"no data", {{"fmt ", PlainFormat(1, 2, 16)}}},
      {"data before fmt", {{"data", data}, {"fmt ", PlainFormat(1, 2, 16)}}},
      {"frame size disagrees",
       {{"fmt ", [] {
          Bytes body = PlainFormat(1, 2, 16);
          // Two channels of 16 bits make frames of 4 bytes; the field now says 2.
          body[12] = 2;
          return body;
        }()},
        {"data", data}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Riff(c.chunks);
    PcmLayout layout = {};
    EXPECT_FALSE(FindWavLayout(file.data(), file.size(), &layout));
  }
}

// Every cut of a good file, and garbage: never a read outside the data
// (the sanitizers watch), and no layout beyond the data.
TEST(WavFormatTest, CutsAndGarbageStayInside) {
  const Bytes file = Riff({{"fmt ", PlainFormat(1, 2, 16)}, {"LIST", Bytes(3, 'x')}, {"data", Bytes(64, 9)}});
  for (size_t size = 0; size <= file.size(); ++size) {
    // The copy is exactly as long as the cut, so a read past the cut leaves the vector's elements
    // instead of landing on the rest of the good file.
    const Bytes cut(file.begin(), file.begin() + size);
    PcmLayout layout = {};
    if (FindWavLayout(cut.data(), cut.size(), &layout)) {
      EXPECT_EQ(uint64_t(layout.leadingRaw) + layout.sampleBytes + layout.trailingRaw, size);
    }
  }
  const Bytes text(300, 'a');
  PcmLayout layout = {};
  EXPECT_FALSE(FindWavLayout(text.data(), text.size(), &layout));
  // The JUNK body starts at offset 44, and 44 + 0xFFFFFFF0 is 28 in 32-bit arithmetic: a wrapped
  // sum would lead back into the file.
  Bytes huge = Riff({{"fmt ", PlainFormat(1, 2, 16)}, {"JUNK", Bytes(4, 0), 0xFFFFFFF0u}});
  EXPECT_FALSE(FindWavLayout(huge.data(), huge.size(), &layout));
}

// Method 5 counts in 32-bit signed values: a file of 2 GiB is refused before
// anything in it is read.
TEST(WavFormatTest, RefusesTwoGibibytes) {
  const Bytes file = Riff({{"fmt ", PlainFormat(1, 2, 16)}, {"data", Bytes(64, 9)}});
  PcmLayout layout = {};
  // The same bytes are accepted at their true size first, so the refusal below can come only from
  // the size. The buffer holds just 108 bytes, far fewer than that second call claims.
  EXPECT_TRUE(FindWavLayout(file.data(), file.size(), &layout));
  EXPECT_FALSE(FindWavLayout(file.data(), size_t(1) << 31, &layout));
}

}  // namespace
}  // namespace vzn
