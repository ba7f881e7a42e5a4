#include "crypto/aes_ni.h"

#if VZN_CPU_X86
#include <immintrin.h>

#include "crypto/aes_key_schedule.h"

// Compiled for the AES instructions function by function, so that the rest of
// the program still runs on processors without them.
#if defined(__i386__)
// 32-bit Windows keeps the stack only 4-byte aligned; vector spills need 16.
#define VZN_AES_NI_TARGET __attribute__((target("aes,sse4.1"), force_align_arg_pointer))
#else
#define VZN_AES_NI_TARGET __attribute__((target("aes,sse4.1")))
#endif

namespace vzn {
namespace {

// Enough independent blocks to hide the latency of the decryption
// instruction behind its throughput.
constexpr uint32_t LANES = 8;

using DecryptionKeys = __m128i[AES_MAX_ROUNDS + 1];

VZN_AES_NI_TARGET inline __m128i LoadBytes(const void* from) {
  return _mm_loadu_si128(static_cast<const __m128i*>(from));
}

// The instructions implement the equivalent inverse cipher: the schedule in
// reverse, its inner round keys passed through InvMixColumns. Column words
// keep row 0 in the low byte, so on x86 they are already in block order.
VZN_AES_NI_TARGET void PrepareKeys(const AesDecryptContext& context, DecryptionKeys& keys) {
  const uint32_t rounds = context.rounds;
  keys[0] = LoadBytes(context.roundKeys + 4 * rounds);
  for (uint32_t round = 1; round < rounds; ++round) {
    keys[round] = _mm_aesimc_si128(LoadBytes(context.roundKeys + 4 * (rounds - round)));
  }
  keys[rounds] = LoadBytes(context.roundKeys);
}

VZN_AES_NI_TARGET inline void DecryptLanes(uint8_t* bytes, const DecryptionKeys& keys,
                                           uint32_t rounds) {
  __m128i state[LANES];
  for (uint32_t lane = 0; lane < LANES; ++lane) {
    state[lane] = _mm_xor_si128(LoadBytes(bytes + 16 * lane), keys[0]);
  }
  for (uint32_t round = 1; round < rounds; ++round) {
    const __m128i key = keys[round];
    for (uint32_t lane = 0; lane < LANES; ++lane) state[lane] = _mm_aesdec_si128(state[lane], key);
  }
  for (uint32_t lane = 0; lane < LANES; ++lane) {
    state[lane] = _mm_aesdeclast_si128(state[lane], keys[rounds]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + 16 * lane), state[lane]);
  }
}

VZN_AES_NI_TARGET inline void DecryptOne(uint8_t* bytes, const DecryptionKeys& keys,
                                         uint32_t rounds) {
  __m128i state = _mm_xor_si128(LoadBytes(bytes), keys[0]);
  for (uint32_t round = 1; round < rounds; ++round) state = _mm_aesdec_si128(state, keys[round]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_aesdeclast_si128(state, keys[rounds]));
}

}  // namespace

VZN_AES_NI_TARGET void AesNiDecryptBlocks(uint8_t* bytes, uint32_t blocks,
                                          const AesDecryptContext& context) {
  DecryptionKeys keys;
  PrepareKeys(context, keys);
  for (; blocks >= LANES; blocks -= LANES, bytes += 16 * LANES) {
    DecryptLanes(bytes, keys, context.rounds);
  }
  for (; blocks > 0; --blocks, bytes += 16) DecryptOne(bytes, keys, context.rounds);
}

}  // namespace vzn

#endif
