/*
 * Turns a message fed in pieces into a 32-byte SHA-256 digest. Sha256Init sets the start state,
 * Sha256Update counts the bits and hands blocks to Sha256Compress, and Sha256Final pads, appends
 * the count, writes the digest and wipes the context. Between calls the context carries the state,
 * the bit count and the unfinished block, so it needs Sha256Init before its first use and again
 * after Sha256Final. Two compression routines work on the same eight-word state; the CPU decides
 * which one runs.
 */
#include "crypto/sha256.h"

#include <cstring>

#include "crypto/byte_order.h"
#include "crypto/cpu_features.h"
#include "crypto/digest_blocks.h"
#include "crypto/wipe.h"
#include "crypto/sha256_internal.h"

#if VZN_CPU_X86
#include <immintrin.h>
#endif

namespace vzn {
namespace {

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kLengthOffset = 56;
// The format's padding keeps at least one zero byte between the 0x80 marker
// and the length, so a message of 55 bytes modulo 64 takes a second block.
constexpr uint32_t kMinimumGap = 1;

static_assert(sizeof(Sha256Context::buffer) == kBlockSize, "one block of input");

constexpr uint32_t kInitialState[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                       0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// Aligned because the SHA path reads four constants at a time with _mm_load_si128, which faults on
// an address that is not a multiple of 16.
alignas(16) constexpr uint32_t kRound[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

inline uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

#if VZN_CPU_X86
#define VZN_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

// The SHA instructions keep the state as the halves ABEF and CDGH and run two
// rounds per instruction; messages are scheduled four words at a time.
VZN_SHA_TARGET VZN_COMPRESS_FUNCTION void Sha256CompressSha(uint32_t state[8], const uint8_t* blocks,
                                                            uint32_t count) {
  // Reverses the bytes in each 32-bit lane, since message words are big-endian: bytes 01 02 03 04
  // load as 0x04030201 and become 0x01020304.
  const __m128i byteSwap = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
  // Lanes from low to high: the first shuffle gives b a d c, the second h g f e; joining their
  // halves gives f e b a and h g d c, the order the round instruction expects.
  const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, hgfe, 8);
  __m128i cdgh = _mm_blend_epi16(hgfe, dcba, 0xF0);

  for (; count != 0; --count, blocks += kBlockSize) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i message[4];
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i));
      message[i] = _mm_shuffle_epi8(bytes, byteSwap);
    }
    // Unrolled, the message slots are registers; a build for size (the
    // installer stub) keeps the loop.
#if defined(__OPTIMIZE_SIZE__)
#pragma GCC unroll 1
#else
#pragma GCC unroll 16
#endif
    for (int group = 0; group < 16; ++group) {
      const __m128i current = message[group & 3];
      const __m128i constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kRound + 4 * group));
      __m128i words = _mm_add_epi32(current, constants);
      // The result is the new ABEF, while the old ABEF serves as the new CDGH. The two variables
      // thus swap roles here and swap back at the second call, four rounds per group.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, words);
      if (group >= 3 && group < 15) {  // finish the next group's words
        // In group 3, slot 0 already holds w0..w3 plus their sigma0 terms; adding w9..w12 and the
        // sigma1 terms makes it w16..w19.
        __m128i& next = message[(group + 1) & 3];
        next = _mm_add_epi32(next, _mm_alignr_epi8(current, message[(group + 3) & 3], 4));
        next = _mm_sha256msg2_epu32(next, current);
      }
      // The round instruction reads just the two low lanes, so the upper two words move down.
      words = _mm_shuffle_epi32(words, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, words);
      // Has to follow the step above, which still needs this slot's plain words: in group 3, slot
      // 2 supplies w9 to w11 before it is overwritten.
      if (group >= 1 && group < 13) {  // start the words of the group three ahead
        __m128i& previous = message[(group + 3) & 3];
        previous = _mm_sha256msg1_epu32(previous, current);
      }
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

using Sha256CompressPath = void (*)(uint32_t state[8], const uint8_t* blocks, uint32_t count);

Sha256CompressPath ChooseSha256CompressPath() {
#if VZN_CPU_X86
  if (CpuHasSha()) return Sha256CompressSha;
#endif
  return Sha256CompressPortable;
}

void Sha256Compress(uint32_t state[8], const uint8_t* blocks, uint32_t count) {
  // Initialised once, on the first call, so later calls do not query the CPU again.
  static const Sha256CompressPath path = ChooseSha256CompressPath();
  path(state, blocks, count);
}

}  // namespace

VZN_COMPRESS_FUNCTION void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, uint32_t count) {
  for (; count != 0; --count, blocks += kBlockSize) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = LoadBe32(blocks + 4 * i);
    for (int i = 16; i < 64; ++i) {
      const uint32_t w15 = w[i - 15];
      const uint32_t w2 = w[i - 2];
      w[i] = w[i - 16] + (RotateRight(w15, 7) ^ RotateRight(w15, 18) ^ (w15 >> 3)) + w[i - 7] +
             (RotateRight(w2, 17) ^ RotateRight(w2, 19) ^ (w2 >> 10));
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Eight rounds per pass bring the names back into place, so the shuffle
    // below costs no moves; the fallback stays small.
#pragma GCC unroll 8
    for (int i = 0; i < 64; ++i) {
      // The term with g picks f where e has a 1 bit and g where it has a 0; the last term of t2 is
      // the bitwise majority of a, b and c.
      const uint32_t t1 = h + (RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25)) +
                          (g ^ (e & (f ^ g))) + kRound[i] + w[i];
      const uint32_t t2 =
          (RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22)) + ((a & b) | (c & (a | b)));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

void Sha256Init(Sha256Context& context) {
  context = Sha256Context{};
  std::memcpy(context.state, kInitialState, sizeof kInitialState);
}

void Sha256Update(Sha256Context& context, const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return;
  // Bytes waiting in buffer, taken before the count grows: after 70 bytes bitCount is 560, and 70
  // % 64 gives 6.
  const uint32_t used = static_cast<uint32_t>(context.bitCount >> 3) % kBlockSize;
  // Widened first: a 32-bit shift would lose the top three bits of a length from 2^29 up.
  context.bitCount += uint64_t{length} << 3;
  AbsorbIntoBlocks(context.buffer, used, static_cast<const uint8_t*>(data), length,
                   [&context](const uint8_t* blocks, uint32_t count) {
                     Sha256Compress(context.state, blocks, count);
                   });
}

void Sha256Final(uint8_t digest[32], Sha256Context& context) {
  const auto compress = [&context](const uint8_t* blocks, uint32_t count) {
    Sha256Compress(context.state, blocks, count);
  };
  const uint32_t used = static_cast<uint32_t>(context.bitCount >> 3) % kBlockSize;
  PadLastBlock(context.buffer, used, kLengthOffset, kMinimumGap, compress);
  // Padding leaves bitCount alone, so this is the length of the message itself.
  StoreBe64(context.buffer + kLengthOffset, context.bitCount);
  compress(context.buffer, 1);
  for (int i = 0; i < 8; ++i) StoreBe32(digest + 4 * i, context.state[i]);
  WipeBytes(&context, sizeof context);  // it held message bytes, perhaps a password
}

int Sha256Digest(uint8_t digest[32], const void* data, uint32_t length) {
  // An empty message is refused here, though Sha256Init followed directly by Sha256Final does
  // digest one.
  if (digest == nullptr || data == nullptr || length == 0) return 0;
  Sha256Context context;
  Sha256Init(context);
  Sha256Update(context, data, length);
  Sha256Final(digest, context);
  return 1;
}

}  // namespace vzn
