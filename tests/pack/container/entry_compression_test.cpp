#include "pack/container/entry_compression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "pack/container/block_format.h"
#include "unpack/unpack_harness.h"

namespace vzn {
namespace {

using testing::Bytes;
using testing::CrcOf;
using testing::UnpackHarness;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes Read(const ContentSource& source) {
  Bytes bytes(static_cast<size_t>(source.Size()));
  EXPECT_TRUE(source.Read(0, bytes.data(), bytes.size()));
  return bytes;
}

Bytes Random(size_t size, uint32_t seed) {
  Bytes bytes(size);
  for (uint8_t& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// Words drawn from a small vocabulary: compresses well, as text does.
Bytes Prose(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ", "archive ", "holds ", "every ", "file ", "of ", "an ",
                                       "installer ", "and ", "its ", "setup ", "program ", "runs ", "\n"};
  std::string text;
  while (text.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    text += kWords[(seed >> 24) % (sizeof kWords / sizeof kWords[0])];
  }
  text.resize(size);
  return Bytes(text.begin(), text.end());
}

void PutLe(Bytes& bytes, uint32_t value, int count) {
  for (int k = 0; k < count; ++k) bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
}

// PCM samples: a tone that repeats every 200 frames, or noise that nothing
// compresses.
Bytes Samples(uint16_t channels, uint16_t bits, uint32_t frames, bool noise) {
  Bytes samples;
  const Bytes random = Random(size_t(frames) * channels, 7);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    for (uint16_t channel = 0; channel < channels; ++channel) {
      const double tone = std::sin(frame * 6.283185307179586 / 200 + channel) * 0.6;
      const size_t at = size_t(frame) * channels + channel;
      if (bits == 16) PutLe(samples, noise ? random[at] * 257u : uint32_t(int32_t(tone * 32767)) & 0xFFFF, 2);
      else samples.push_back(noise ? random[at] : static_cast<uint8_t>(128 + tone * 127));
    }
  }
  return samples;
}

// A RIFF/WAVE file of PCM.
Bytes Wav(uint16_t channels, uint16_t bits, uint32_t frames, bool noise) {
  const Bytes samples = Samples(channels, bits, frames, noise);
  const uint32_t blockAlign = channels * bits / 8u;
  Bytes wav = {'R', 'I', 'F', 'F'};
  PutLe(wav, 36 + uint32_t(samples.size()), 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<uint8_t>(c));
  PutLe(wav, 16, 4);
  PutLe(wav, 1, 2);  // PCM
  PutLe(wav, channels, 2);
  PutLe(wav, 44100, 4);
  PutLe(wav, 44100 * blockAlign, 4);
  PutLe(wav, blockAlign, 2);
  PutLe(wav, bits, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<uint8_t>(c));
  PutLe(wav, uint32_t(samples.size()), 4);
  wav.insert(wav.end(), samples.begin(), samples.end());
  return wav;
}

// x86 code as far as the call filter sees it: calls (E8 and a relative
// target) to a few functions among other instructions, after an ELF or PE
// magic, or none.
Bytes Code(const std::string& magic, size_t size) {
  Bytes code(magic.begin(), magic.end());
  const Bytes filler = Random(size, 3);
  for (size_t k = 0; code.size() + 8 < size; ++k) {
    code.push_back(filler[k] & 0x7F);  // never E8 or E9
    code.push_back(filler[k + 1] & 0x3F);
    const uint32_t target = 0x1000 * (1 + filler[k] % 6);
    PutLe(code, 0xE8, 1);
    PutLe(code, target - uint32_t(code.size() + 4), 4);
  }
  code.resize(size);
  return code;
}

ArchiveDescription Archive(const std::vector<Bytes>& files, bool solid = false) {
  ArchiveDescription archive;
  archive.solid = solid;
  archive.items.emplace_back(std::in_place_type<EntryDescription>, DirectoryEntry("folder"));
  for (size_t k = 0; k < files.size(); ++k)
    archive.items.emplace_back(std::in_place_type<EntryDescription>,
                               FileEntry("folder\\file" + std::to_string(k), Text(files[k])));
  return archive;
}

std::vector<const EntryDescription*> Files(const ArchiveDescription& archive) {
  std::vector<const EntryDescription*> files;
  for (const ArchiveItem& item : archive.items) {
    const EntryDescription* entry = std::get_if<EntryDescription>(&item);
    if (entry != nullptr && !entry->directory) files.push_back(entry);
  }
  return files;
}

std::vector<int> Methods(const ArchiveDescription& archive) {
  std::vector<int> methods;
  for (const EntryDescription* entry : Files(archive)) methods.push_back(entry->method);
  return methods;
}

void Compress(ArchiveDescription& archive, const CompressionSettings& settings,
              const PackedTamper& tamper = nullptr) {
  std::string error;
  ASSERT_TRUE(CompressEntries(archive, settings, &error, tamper)) << error;
}

// Decodes every file entry in order in one unpack run, with the flags that
// the writer gives it, as an extraction does, and compares with the contents.
void ExpectExtracts(const ArchiveDescription& archive) {
  UnpackHarness harness;
  ASSERT_TRUE(harness.Ready());
  bool fileBefore = false;
  int index = 0;
  for (const EntryDescription* entry : Files(archive)) {
    const Bytes contents = Read(entry->contents);
    const Bytes packed = entry->packed ? Read(*entry->packed) : contents;
    const uint32_t solidFlag = archive.solid && fileBefore ? ENTRY_SOLID : 0;
    fileBefore = true;
    const UnpackEntry facts = {entry->version.value_or(entry->method == 0 ? VERSION_STORED : VERSION_COMPRESSED),
                               entry->method,
                               solidFlag | uint32_t(entry->dictionaryCode) << ENTRY_DICTIONARY_SHIFT,
                               entry->filterHeaderFlag,
                               0,
                               entry->crc.value_or(CrcOf(contents, contents.size())),
                               packed.size(),
                               contents.size()};
    if (harness.host.archiveFile != INVALID_FILE) CloseFile(harness.host.archiveFile);
    harness.host.archiveFile = OpenFile(harness.WriteFile("packed" + std::to_string(index++), packed).c_str(), "r");
    harness.OpenOutput();
    EXPECT_EQ(harness.Decode(facts), 0) << entry->name;
    EXPECT_EQ(harness.Output(), contents) << entry->name;
    harness.host.resultCode = 0;
  }
}

TEST(EntryCompressionTest, AutoChoosesByContents) {
  struct Case {
    const char* name;
    Bytes contents;
    int method;
    bool filterHeader;  // the call filter was asked for (and used)
  };
  const Case cases[] = {
      {"16-bit stereo WAV", Wav(2, 16, 20000, false), 5, false},
      {"8-bit mono WAV", Wav(1, 8, 30000, false), 5, false},
      {"WAV of noise", Wav(1, 8, 30000, true), 0, false},
      {"text", Prose(50000, 1), 3, false},
      {"random", Random(50000, 2), 0, false},
      {"ELF image", Code("\x7F" "ELF", 200000), 3, true},
      {"PE image", Code("MZ", 200000), 3, true},
      {"code without a magic", Code("", 200000), 3, false},
      {"empty", Bytes(), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveDescription archive = Archive({c.contents});
    Compress(archive, CompressionSettings());
    const EntryDescription& entry = *Files(archive)[0];
    EXPECT_EQ(entry.method, c.method);
    EXPECT_EQ(entry.packed.has_value(), c.method != 0);
    EXPECT_EQ(entry.version.has_value(), c.method != 0);  // the writer gives stored entries version 20
    EXPECT_EQ(entry.filterHeaderFlag != 0, c.filterHeader);
    if (entry.packed) {
      EXPECT_LT(entry.packed->Size(), c.contents.size());
    }
    ExpectExtracts(archive);
  }
}

TEST(EntryCompressionTest, NamedMethodAndLevel) {
  struct Case {
    const char* name;
    std::optional<uint8_t> method;
    int level;
    uint32_t dictionaryCode;
    Bytes contents;
    int expected;
  };
  const Case cases[] = {
      {"level 1", std::nullopt, 1, 7, Prose(40000, 4), 1},
      {"level 4", std::nullopt, 4, 7, Prose(40000, 4), 2},
      {"level 7", std::nullopt, 7, 7, Prose(40000, 4), 3},
      {"level 9", std::nullopt, 9, 7, Prose(40000, 4), 4},
      {"-m 2 at level 9", 2, 9, 7, Prose(40000, 4), 2},
      {"-m 4 on a WAV", 4, 6, 7, Wav(2, 16, 20000, false), 4},
      {"-m 5 on a file that is no WAV, as byte samples", 5, 6, 7, Samples(1, 8, 30000, false), 5},
      {"-m 1 with a 32 KiB window on 200 KB", 1, 6, 0, Prose(200000, 5), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveDescription archive = Archive({c.contents});
    CompressionSettings settings;
    settings.method = c.method;
    settings.level = c.level;
    settings.dictionaryCode = c.dictionaryCode;
    Compress(archive, settings);
    EXPECT_EQ(Methods(archive), std::vector<int>{c.expected});
    if (c.expected != 5) {
      EXPECT_EQ(Files(archive)[0]->dictionaryCode, c.dictionaryCode);
    }
    ExpectExtracts(archive);
  }
}

// Stored without a read: the method says so, there is nothing to encode, or
// the file is too large for method 5, which encodes in memory.
TEST(EntryCompressionTest, StoresWithoutReading) {
  struct Case {
    const char* name;
    std::optional<uint8_t> method;
    uint64_t size;
  };
  const Case cases[] = {
      {"-m 0", 0, 1000},
      {"empty", std::nullopt, 0},
      {"-m 5, 1 GiB", 5, ENCODED_SIZE_LIMIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    ArchiveDescription archive;
    archive.items.emplace_back(std::in_place_type<EntryDescription>,
                               FileEntry("big", ContentSource(c.size, [&reads](uint64_t, uint8_t*, size_t) {
                                           ++reads;
                                           return false;
                                         })));
    CompressionSettings settings;
    settings.method = c.method;
    Compress(archive, settings);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(Methods(archive), std::vector<int>{0});
    EXPECT_FALSE(Files(archive)[0]->packed.has_value());
  }
}

// A stored file and a sound file between LZ files leave the LZ window alone:
// the LZ file after them still refers to the one before them. The first LZ
// file comes after a stored one, so the writer flags it solid although it
// starts the window.
TEST(EntryCompressionTest, SolidRunAroundStoredAndSoundEntries) {
  const Bytes text = Prose(60000, 6);
  ArchiveDescription archive =
      Archive({Wav(1, 8, 30000, true), text, Random(30000, 8), Wav(2, 16, 20000, false), text, Prose(30000, 9)}, true);
  Compress(archive, CompressionSettings());
  EXPECT_EQ(Methods(archive), (std::vector<int>{0, 3, 3, 5, 3, 3}));  // random data cannot leave the window
  // Alone, the text packs to thousands of bytes; as a repeat, to a few
  // matches and the block's tables.
  EXPECT_LT(Files(archive)[4]->packed->Size(), 1000u) << "a repeat of the text two entries back";
  ExpectExtracts(archive);
}

// Files taken in archive order whatever the thread count: the same entries,
// byte for byte, for a solid run longer than a piece and for files
// compressed one by one, with sound, stored and empty files among them.
TEST(EntryCompressionTest, SameEntriesOnAnyNumberOfThreads) {
  const std::vector<Bytes> files = {Random(3000, 20),  Prose(3u << 20, 21), Wav(2, 16, 20000, false),
                                    Bytes(),           Code("MZ", 300000), Prose(3u << 20, 22),
                                    Random(20000, 23), Prose(5000, 24)};
  for (bool solid : {true, false}) {
    SCOPED_TRACE(solid ? "solid" : "file by file");
    std::vector<std::vector<Bytes>> byThreads;
    for (unsigned threads : {1u, 2u, 8u}) {
      ArchiveDescription archive = Archive(files, solid);
      CompressionSettings settings;
      settings.level = 2;
      settings.threads = threads;
      uint64_t progress = 0;
      settings.onProgress = [&progress](uint64_t bytes) { progress += bytes; };
      Compress(archive, settings);
      // Random data cannot leave a solid run once it has begun.
      EXPECT_EQ(Methods(archive), (std::vector<int>{0, 1, 5, 0, 1, 1, solid ? 1 : 0, 1}));
      EXPECT_GE(progress, (6u << 20) + 300000u);
      std::vector<Bytes> packed;
      for (const EntryDescription* entry : Files(archive)) packed.push_back(entry->packed ? Read(*entry->packed) : Bytes());
      byThreads.push_back(packed);
      if (threads == 8) ExpectExtracts(archive);
    }
    EXPECT_EQ(byThreads[1], byThreads[0]);
    EXPECT_EQ(byThreads[2], byThreads[0]);
  }
}

// Files larger than a piece are read in pieces, never whole, and their
// packed data leaves the encoder as it is written: a file larger than the
// window and than the encoder's look-ahead round-trips, an executable gets
// the call filter, a file that does not compress is stored and the entry
// after it takes its place in the spill file; the same bytes on 1 and 8
// threads.
TEST(EntryCompressionTest, LargeFilesAreReadInPieces) {
  const size_t large = (10u << 20) + 12345;  // above 4 MiB of window and 8 MiB of look-ahead on one thread
  struct Case {
    const char* name;
    std::vector<Bytes> files;
    bool solid;
    std::vector<int> methods;
    std::vector<uint8_t> filterHeaderFlags;
  };
  const Case cases[] = {
      {"text", {Prose(large, 30), Prose(5000, 31)}, false, {3, 3}, {0, 0}},
      {"solid text", {Prose(5000, 31), Prose(large, 30), Prose(5000, 31)}, true, {3, 3, 3}, {0, 0, 0}},
      {"executable", {Code("MZ", 6u << 20)}, false, {3}, {1}},
      {"random, then text", {Random(5u << 20, 32), Prose(5000, 31)}, false, {0, 3}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Bytes>> byThreads;
    for (unsigned threads : {1u, 8u}) {
      ArchiveDescription archive;
      archive.solid = c.solid;
      size_t largestRead = 0;
      for (size_t k = 0; k < c.files.size(); ++k) {
        const Bytes& file = c.files[k];
        archive.items.emplace_back(
            std::in_place_type<EntryDescription>,
            FileEntry("file" + std::to_string(k),
                      ContentSource(file.size(), [&file, &largestRead](uint64_t at, uint8_t* out, size_t count) {
                        largestRead = std::max(largestRead, count);
                        std::copy(file.begin() + int64_t(at), file.begin() + int64_t(at + count), out);
                        return true;
                      })));
      }
      CompressionSettings settings;
      settings.threads = threads;
      Compress(archive, settings);
      EXPECT_LE(largestRead, 4u << 20);
      EXPECT_EQ(Methods(archive), c.methods);
      std::vector<uint8_t> flags;
      std::vector<Bytes> packed;
      for (const EntryDescription* entry : Files(archive)) {
        flags.push_back(entry->filterHeaderFlag);
        packed.push_back(entry->packed ? Read(*entry->packed) : Bytes());
      }
      EXPECT_EQ(flags, c.filterHeaderFlags);
      byThreads.push_back(packed);
      if (threads == 1) ExpectExtracts(archive);
    }
    EXPECT_TRUE(byThreads[1] == byThreads[0]);
  }
}

// Damaged packed data, as an encoder fault would make it, from the middle on.
void Damage(std::vector<uint8_t>& packed) {
  for (size_t k = packed.size() / 2; k < packed.size(); ++k) packed[k] ^= 0xA5;
}

TEST(EntryCompressionTest, SelfCheckStoresAnEntryThatDoesNotDecode) {
  struct Case {
    const char* name;
    bool solid;
    Bytes damaged;  // the second file
  };
  const Case cases[] = {
      {"LZ", false, Prose(40000, 10)},
      {"LZ that would start a solid run", true, Prose(40000, 10)},
      {"sound in a solid run", true, Wav(2, 16, 20000, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes text = Prose(40000, 11);
    ArchiveDescription archive = Archive({Random(1000, 12), c.damaged, text, text}, c.solid);
    CompressionSettings settings;
    std::vector<std::string> warnings;
    settings.onWarning = [&warnings](const std::string& warning) { warnings.push_back(warning); };
    Compress(archive, settings, [&c](const EntryDescription& entry, std::vector<uint8_t>& packed) {
      if (Read(entry.contents) == c.damaged) Damage(packed);
    });
    EXPECT_EQ(Methods(archive), (std::vector<int>{0, 0, 3, 3}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'folder\\file1' is stored"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("encoder fault"), std::string::npos) << warnings[0];
    ExpectExtracts(archive);
  }
}

TEST(EntryCompressionTest, SelfCheckFailsASolidRunThatDependsOnTheEntry) {
  const Bytes first = Prose(40000, 13), second = Prose(40000, 14);
  ArchiveDescription archive = Archive({first, second, first}, true);
  std::string error;
  EXPECT_FALSE(CompressEntries(archive, CompressionSettings(), &error,
                               [&second](const EntryDescription& entry, std::vector<uint8_t>& packed) {
                                 if (Read(entry.contents) == second) Damage(packed);
                               }));
  EXPECT_NE(error.find("entry folder\\file1: "), std::string::npos) << error;
  EXPECT_NE(error.find("solid"), std::string::npos) << error;
}

}  // namespace
}  // namespace vzn
