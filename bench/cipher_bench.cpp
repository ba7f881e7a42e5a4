// Decryption throughput of the entry and directory ciphers against OpenSSL.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crypto/aes.h"
#include "crypto/blowfish.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/evp.h>

namespace {

// Times decryption of one 64 KiB buffer, in place, by the project's AES and Blowfish code and by
// OpenSSL. Each function sets up its key before the timed loop, so key expansion is not counted,
// and then decrypts the same buffer again and again, each pass working on the output of the last.
// Only speed is measured; the decrypted bytes are not checked. The size is a multiple of both
// block sizes, 16 and 8, so no partial block arises.
constexpr uint32_t BUFFER_SIZE = 64 * 1024;

// Gives the same bytes in every run, starting 7, 138, 13, so both sides of a pair get equal keys
// and data.
std::vector<uint8_t> Filled(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i * 131 + 7);
  return bytes;
}

void OursAesDecrypt(benchmark::State& state, uint32_t keyLength) {
  const std::vector<uint8_t> key = Filled(keyLength);
  vzn::AesDecryptContext context = {};
  vzn::AesExpandKey(key.data(), keyLength, context);
  std::vector<uint8_t> buffer = Filled(BUFFER_SIZE);
  for (auto _ : state) {
    vzn::DecryptPacked(buffer.data(), BUFFER_SIZE, vzn::AES_KIND_256, context);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_SIZE);
}

void TheirsAesDecrypt(benchmark::State& state, uint32_t keyLength) {
  const std::vector<uint8_t> key = Filled(keyLength);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // Any length other than 16 selects AES-256, which reads 32 key bytes.
  EVP_DecryptInit_ex(context, keyLength == 16 ? EVP_aes_128_ecb() : EVP_aes_256_ecb(), nullptr,
                     key.data(), nullptr);
  // With padding on, OpenSSL would hold back the last block until a final call. With it off, each
  // update decrypts the full buffer.
  EVP_CIPHER_CTX_set_padding(context, 0);
  std::vector<uint8_t> buffer = Filled(BUFFER_SIZE);
  int written = 0;
  for (auto _ : state) {
    EVP_DecryptUpdate(context, buffer.data(), &written, buffer.data(), int(BUFFER_SIZE));
    benchmark::DoNotOptimize(buffer.data());
  }
  EVP_CIPHER_CTX_free(context);
  state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_SIZE);
}

void OursBlowfishDecrypt(benchmark::State& state) {
  const std::vector<uint8_t> key = Filled(16);
  vzn::BlowfishContext context;
  vzn::BlowfishKeySchedule(key.data(), 16, context);
  std::vector<uint8_t> buffer = Filled(BUFFER_SIZE);
  for (auto _ : state) {
    vzn::BlowfishDecryptRun(buffer.data(), BUFFER_SIZE, context);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_SIZE);
}

void TheirsBlowfishDecrypt(benchmark::State& state) {
  const std::vector<uint8_t> key = Filled(16);
  BF_KEY context;
  BF_set_key(&context, 16, key.data());
  std::vector<uint8_t> buffer = Filled(BUFFER_SIZE);
  for (auto _ : state) {
    // This OpenSSL call handles a single 8-byte block, so one pass takes 8192 calls.
    for (uint32_t offset = 0; offset < BUFFER_SIZE; offset += 8) {
      BF_ecb_encrypt(&buffer[offset], &buffer[offset], &context, BF_DECRYPT);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * BUFFER_SIZE);
}

// The last argument is the key length in bytes: 16 for AES-128, 32 for AES-256.
BENCHMARK_CAPTURE(OursAesDecrypt, 128, 16)->Name("Ours/Aes128Decrypt64K");
BENCHMARK_CAPTURE(TheirsAesDecrypt, 128, 16)->Name("Theirs/Aes128Decrypt64K");
BENCHMARK_CAPTURE(OursAesDecrypt, 256, 32)->Name("Ours/Aes256Decrypt64K");
BENCHMARK_CAPTURE(TheirsAesDecrypt, 256, 32)->Name("Theirs/Aes256Decrypt64K");
BENCHMARK(OursBlowfishDecrypt)->Name("Ours/BlowfishDecrypt64K");
BENCHMARK(TheirsBlowfishDecrypt)->Name("Theirs/BlowfishDecrypt64K");

}  // namespace
