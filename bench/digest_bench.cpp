// Checksum and digest throughput on 1 MiB, beside zlib and OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "crypto/crc32.h"
#include "crypto/crc32_internal.h"
#include "crypto/md5.h"
#include "crypto/sha256.h"
#include "crypto/sha256_internal.h"
#include "crypto/sha512.h"

namespace {

// Times checksums and digests over one shared block of 1 MiB, with the project's functions beside
// those of zlib and OpenSSL. Every iteration processes the whole block from a fresh state, and
// Finish turns the iteration count into bytes. Results go to DoNotOptimize so that the compiler
// cannot drop the work; they are not compared with each other.
constexpr uint32_t kSize = 1 << 20;

// Built on the first call and kept. The fixed seed gives the same bytes in every run.
const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::mt19937 generator(1);
    std::vector<uint8_t> bytes(kSize);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
    return bytes;
  }();
  return data;
}

void Finish(benchmark::State& state) { state.SetBytesProcessed(int64_t(state.iterations()) * kSize); }

void OursCrc32(benchmark::State& state) {
  // The start value is passed in by the caller here, whereas zlib's crc32 starts from 0 and does
  // its inversions itself.
  for (auto _ : state) benchmark::DoNotOptimize(vzn::Crc32Update(0xFFFFFFFF, Data().data(), kSize));
  Finish(state);
}

void OursCrc32Portable(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vzn::Crc32UpdatePortable(0xFFFFFFFF, Data().data(), kSize));
  Finish(state);
}

void TheirsCrc32(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, Data().data(), kSize));
  Finish(state);
}

void OursMd5(benchmark::State& state) {
  uint8_t digest[16];
  for (auto _ : state) {
    vzn::Md5Context context;
    vzn::Md5Init(context);
    vzn::Md5Update(context, Data().data(), kSize);
    vzn::Md5Final(digest, context);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state);
}

void OursSha256(benchmark::State& state) {
  uint8_t digest[32];
  for (auto _ : state) {
    vzn::Sha256Context context;
    vzn::Sha256Init(context);
    vzn::Sha256Update(context, Data().data(), kSize);
    vzn::Sha256Final(digest, context);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state);
}

void OursSha256Portable(benchmark::State& state) {
  for (auto _ : state) {
    // Only the block function is measured: the state starts from zeros and no padding is added, so
    // the result is not a SHA-256 digest. One pass covers 16384 blocks of 64 bytes.
    uint32_t words[8] = {};
    vzn::Sha256CompressPortable(words, Data().data(), kSize / 64);
    benchmark::DoNotOptimize(words);
  }
  Finish(state);
}

void OursSha512(benchmark::State& state) {
  uint8_t digest[64];
  for (auto _ : state) {
    vzn::Sha512Context context;
    vzn::Sha512Init(context);
    vzn::Sha512Update(context, Data().data(), kSize);
    vzn::Sha512Final(digest, context);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state);
}

// EVP_Digest does init, update and final in one call, and the buffer has room for the largest
// digest OpenSSL offers.
void TheirsDigest(benchmark::State& state, const EVP_MD* type) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(Data().data(), kSize, digest, &size, type, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  Finish(state);
}

BENCHMARK(OursCrc32)->Name("Ours/Crc32_1MiB");
BENCHMARK(TheirsCrc32)->Name("Theirs/Crc32_1MiB");
BENCHMARK(OursCrc32Portable)->Name("Ours/Crc32Portable_1MiB");
// The same zlib function is registered again under a second name, so that the portable variant has
// a partner too; SHA-256 below does likewise.
BENCHMARK(TheirsCrc32)->Name("Theirs/Crc32Portable_1MiB");
BENCHMARK(OursMd5)->Name("Ours/Md5_1MiB");
BENCHMARK_CAPTURE(TheirsDigest, md5, EVP_md5())->Name("Theirs/Md5_1MiB");
BENCHMARK(OursSha256)->Name("Ours/Sha256_1MiB");
BENCHMARK_CAPTURE(TheirsDigest, sha256, EVP_sha256())->Name("Theirs/Sha256_1MiB");
BENCHMARK(OursSha256Portable)->Name("Ours/Sha256Portable_1MiB");
BENCHMARK_CAPTURE(TheirsDigest, sha256, EVP_sha256())->Name("Theirs/Sha256Portable_1MiB");
BENCHMARK(OursSha512)->Name("Ours/Sha512_1MiB");
BENCHMARK_CAPTURE(TheirsDigest, sha512, EVP_sha512())->Name("Theirs/Sha512_1MiB");

}  // namespace
