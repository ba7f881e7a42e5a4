// Decoding speed of methods 1 to 4 on an installer-like corpus, beside the
// general-purpose decoders a user would pick instead: each pair decodes the
// whole corpus file by file, every stream with its checksum verified. The
// corpus folder comes from VZN_BENCH_CORPUS (bench/make_corpus.sh builds one;
// bench/run sets it). The "size" counter is packed bytes over corpus bytes.
// The text and the executables of the corpus also have pairs of their own.
// Two cases of ours stand alone, to follow the speed of one decoder path:
// the corpus in range-coded blocks only, and the corpus's pictures as the
// first level with range-coded blocks packs them (most of them in such
// blocks, behind the delta filter).
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "crypto/crc32.h"
#include "pack/encode/lz_encoder.h"
#include "pack/encode/method_choice.h"
#include "unpack/memory_ends.h"
#include "unpack/unpack_stream.h"
#include "unpack/unpacker.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Corpus {
  std::vector<Bytes> files;
  uint64_t totalSize = 0;
  size_t largestFile = 0;
};

// The whole corpus, or one of the folders that bench/make_corpus.sh makes.
enum Part { WHOLE, TEXT, EXECUTABLES, PICTURES, PARTS };
constexpr const char* kPartFolders[PARTS] = {"", "text", "executables", "pictures"};

Corpus ReadCorpus(Part part) {
  Corpus loaded;
  const char* corpusFolder = std::getenv("VZN_BENCH_CORPUS");
  if (!corpusFolder) return loaded;
  const std::filesystem::path folder = std::filesystem::path(corpusFolder) / kPartFolders[part];
  if (!std::filesystem::is_directory(folder)) return loaded;
  std::vector<std::filesystem::path> paths;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    if (item.is_regular_file()) paths.push_back(item.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    loaded.files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    loaded.totalSize += loaded.files.back().size();
    loaded.largestFile = std::max(loaded.largestFile, loaded.files.back().size());
  }
  return loaded;
}

template <Part P>
const Corpus& LoadCorpus() {
  static const Corpus corpus = ReadCorpus(P);
  return corpus;
}

// False, with the benchmark skipped, when there is nothing to measure.
template <Part P>
bool CorpusReady(benchmark::State& state) {
  if (!std::getenv("VZN_BENCH_CORPUS")) {
    state.SkipWithError("VZN_BENCH_CORPUS is not set: point it at a folder made by bench/make_corpus.sh");
    return false;
  }
  if (LoadCorpus<P>().files.empty()) {
    state.SkipWithError("the folder in VZN_BENCH_CORPUS holds no files (or not the part measured)");
    return false;
  }
  return true;
}

template <Part P>
void Finish(benchmark::State& state, uint64_t packedSize) {
  const Corpus& corpus = LoadCorpus<P>();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalSize));
  state.counters["size"] = double(packedSize) / double(corpus.totalSize);
}

// ---- Ours: every file one entry of a default-level archive, through the
// real unpack step from memory (decode and check the CRC, keep nothing).

constexpr uint32_t kDictionaryCode = 7;  // 4 MiB
constexpr uint32_t kVersion = 11;

struct PackedEntry {
  Bytes packed;
  uint64_t unpackedSize;
  uint32_t crc;
  uint32_t filterHeaderFlag;
};

struct PackedArchive {
  std::vector<PackedEntry> entries;
  uint64_t packedSize = 0;
};

// The part's files, packed with these settings and the benchmark's window.
template <Part P>
PackedArchive PackCorpus(vzn::LzSettings settings) {
  PackedArchive packed;
  settings.dictionaryCode = kDictionaryCode;
  vzn::LzEncoder encoder(settings);
  for (const Bytes& file : LoadCorpus<P>().files) {
    // As vzn create asks: the call filter for executable code (the
    // encoder drops it where it does not pass).
    vzn::LzEntryRequest request;
    request.callFilter = vzn::LooksExecutable(file.data(), file.size());
    vzn::LzEntryOutput output = encoder.Encode(file.data(), file.size(), request);
    const uint32_t crc =
        file.empty() ? 0xFFFFFFFF : vzn::Crc32Update(0xFFFFFFFF, file.data(), uint32_t(file.size()));
    packed.packedSize += output.packed.size();
    packed.entries.push_back({std::move(output.packed), file.size(), crc, output.filterHeaderFlag});
  }
  return packed;
}

// The default level.
template <Part P>
const PackedArchive& OurArchive() {
  static const PackedArchive archive = PackCorpus<P>(vzn::LzSettings());
  return archive;
}

const PackedArchive& RangeCodedArchive() {
  static const PackedArchive archive = [] {
    vzn::LzSettings settings;
    settings.blocks = vzn::LzSettings::Blocks::RangeOnly;
    return PackCorpus<WHOLE>(settings);
  }();
  return archive;
}

constexpr int kFirstLevelWithRangeBlocks = 7;

const PackedArchive& PicturesArchive() {
  static const PackedArchive archive = [] {
    vzn::LzSettings settings;
    settings.level = kFirstLevelWithRangeBlocks;
    return PackCorpus<PICTURES>(settings);
  }();
  return archive;
}

// False when an entry does not decode to its CRC.
bool DecodeArchive(const PackedArchive& archive, int32_t& resultCode, vzn::Unpacker& unpacker) {
  // Methods 1 to 4 decode alike: the number is the one of the default level.
  const uint32_t method = vzn::LzMethodForLevel(vzn::LzSettings().level);
  for (const PackedEntry& entry : archive.entries) {
    resultCode = 0;
    vzn::MemorySource source(entry.packed.data(), entry.packed.size());
    vzn::DiscardingSink sink;
    unpacker.DecodeEntry({kVersion, method, kDictionaryCode << 8, entry.filterHeaderFlag, 0, entry.crc,
                          entry.packed.size(), entry.unpackedSize},
                         source, sink);
    if (resultCode != 0) return false;
  }
  return true;
}

template <Part P>
void DecodeOurs(benchmark::State& state, const PackedArchive& archive) {
  int32_t resultCode = 0;
  vzn::Unpacker unpacker(resultCode);
  if (!unpacker.StartRun()) {
    state.SkipWithError("not enough memory for the decoders");
    return;
  }
  for (auto _ : state) {
    if (!DecodeArchive(archive, resultCode, unpacker)) {
      state.SkipWithError(("an entry failed with result " + std::to_string(resultCode)).c_str());
      break;
    }
  }
  Finish<P>(state, archive.packedSize);
}

template <Part P>
void OursDecode(benchmark::State& state) {
  if (CorpusReady<P>(state)) DecodeOurs<P>(state, OurArchive<P>());
}
void OursRangeCoded(benchmark::State& state) {
  if (CorpusReady<WHOLE>(state)) DecodeOurs<WHOLE>(state, RangeCodedArchive());
}
void OursPictures(benchmark::State& state) {
  if (CorpusReady<PICTURES>(state)) DecodeOurs<PICTURES>(state, PicturesArchive());
}

// ---- Theirs: each file compressed once in the opponent's own container
// (with its checksum), decoded from memory into one reused buffer. A file
// that fails to compress is left empty and then fails to decode.

struct TheirPacked {
  std::vector<Bytes> files;
  uint64_t packedSize = 0;
};

template <Part P, class Compress>
TheirPacked PackEach(Compress compress) {
  TheirPacked packed;
  for (const Bytes& file : LoadCorpus<P>().files) {
    packed.files.push_back(compress(file));
    packed.packedSize += packed.files.back().size();
  }
  return packed;
}

// Runs decode(packed, original size, destination) over every file; decode
// is false when the file does not give back its bytes.
template <Part P, class Decode>
void DecodeEach(benchmark::State& state, const TheirPacked& packed, Decode decode) {
  const Corpus& corpus = LoadCorpus<P>();
  Bytes destination(std::max<size_t>(corpus.largestFile, 1));
  for (auto _ : state) {
    for (size_t i = 0; i < packed.files.size(); ++i) {
      if (!decode(packed.files[i], corpus.files[i].size(), destination.data())) {
        state.SkipWithError("a file did not decode");
        return;
      }
    }
    benchmark::DoNotOptimize(destination.data());
  }
  Finish<P>(state, packed.packedSize);
}

template <Part P>
void TheirsZlib(benchmark::State& state) {
  if (!CorpusReady<P>(state)) return;
  static const TheirPacked packed = PackEach<P>([](const Bytes& file) {
    Bytes out(compressBound(uLong(file.size())));
    uLongf size = uLongf(out.size());
    out.resize(compress2(out.data(), &size, file.data(), uLong(file.size()), 9) == Z_OK ? size : 0);
    return out;
  });
  z_stream stream = {};
  inflateInit(&stream);
  DecodeEach<P>(state, packed, [&stream](const Bytes& in, size_t size, uint8_t* out) {
    inflateReset(&stream);
    stream.next_in = const_cast<Bytef*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out;
    stream.avail_out = uInt(size);
    return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == size;
  });
  inflateEnd(&stream);
}

template <Part P>
void TheirsLibdeflate(benchmark::State& state) {
  if (!CorpusReady<P>(state)) return;
  static const TheirPacked packed = PackEach<P>([](const Bytes& file) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
    Bytes out(libdeflate_zlib_compress_bound(compressor, file.size()));
    out.resize(libdeflate_zlib_compress(compressor, file.data(), file.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return out;
  });
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  DecodeEach<P>(state, packed, [decompressor](const Bytes& in, size_t size, uint8_t* out) {
    return libdeflate_zlib_decompress(decompressor, in.data(), in.size(), out, size, nullptr) == LIBDEFLATE_SUCCESS;
  });
  libdeflate_free_decompressor(decompressor);
}

template <Part P>
void TheirsZstd(benchmark::State& state) {
  if (!CorpusReady<P>(state)) return;
  static const TheirPacked packed = PackEach<P>([](const Bytes& file) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 19);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    Bytes out(ZSTD_compressBound(file.size()));
    const size_t size = ZSTD_compress2(context, out.data(), out.size(), file.data(), file.size());
    out.resize(ZSTD_isError(size) ? 0 : size);
    ZSTD_freeCCtx(context);
    return out;
  });
  ZSTD_DCtx* context = ZSTD_createDCtx();
  DecodeEach<P>(state, packed, [context](const Bytes& in, size_t size, uint8_t* out) {
    return ZSTD_decompressDCtx(context, out, size, in.data(), in.size()) == size;
  });
  ZSTD_freeDCtx(context);
}

template <Part P>
void TheirsXz(benchmark::State& state) {
  if (!CorpusReady<P>(state)) return;
  static const TheirPacked packed = PackEach<P>([](const Bytes& file) {
    // As the xz tool does for a file of known size: no dictionary larger
    // than the file, which spares the decoder a 64 MiB window per file.
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 9);
    options.dict_size = std::max<uint32_t>(LZMA_DICT_SIZE_MIN, std::min<uint64_t>(options.dict_size, file.size()));
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes out(lzma_stream_buffer_bound(file.size()));
    size_t size = 0;
    const lzma_ret result = lzma_stream_buffer_encode(const_cast<lzma_filter*>(filters), LZMA_CHECK_CRC32, nullptr,
                                                      file.data(), file.size(), out.data(), &size, out.size());
    out.resize(result == LZMA_OK ? size : 0);
    return out;
  });
  DecodeEach<P>(state, packed, [](const Bytes& in, size_t size, uint8_t* out) {
    uint64_t memoryLimit = UINT64_MAX;
    size_t inPosition = 0, outPosition = 0;
    return lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, in.data(), &inPosition, in.size(), out,
                                     &outPosition, size) == LZMA_OK &&
           outPosition == size;
  });
}

BENCHMARK(OursDecode<WHOLE>)->Name("Ours/CorpusDecode_vs_zlib9")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsZlib<WHOLE>)->Name("Theirs/CorpusDecode_vs_zlib9")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<WHOLE>)->Name("Ours/CorpusDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsLibdeflate<WHOLE>)->Name("Theirs/CorpusDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<WHOLE>)->Name("Ours/CorpusDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsZstd<WHOLE>)->Name("Theirs/CorpusDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<WHOLE>)->Name("Ours/CorpusDecode_vs_xz9")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsXz<WHOLE>)->Name("Theirs/CorpusDecode_vs_xz9")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<TEXT>)->Name("Ours/TextDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsLibdeflate<TEXT>)->Name("Theirs/TextDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<TEXT>)->Name("Ours/TextDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsZstd<TEXT>)->Name("Theirs/TextDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<EXECUTABLES>)->Name("Ours/ExecutablesDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsLibdeflate<EXECUTABLES>)->Name("Theirs/ExecutablesDecode_vs_libdeflate12")->Unit(benchmark::kMillisecond);
BENCHMARK(OursDecode<EXECUTABLES>)->Name("Ours/ExecutablesDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(TheirsZstd<EXECUTABLES>)->Name("Theirs/ExecutablesDecode_vs_zstd19")->Unit(benchmark::kMillisecond);
BENCHMARK(OursRangeCoded)->Name("Ours/CorpusDecode_range_coded_blocks")->Unit(benchmark::kMillisecond);
BENCHMARK(OursPictures)->Name("Ours/PicturesDecode")->Unit(benchmark::kMillisecond);

}  // namespace
