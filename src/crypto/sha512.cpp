#include "crypto/sha512.h"

#include <cstring>

#include "crypto/byte_order.h"
#include "crypto/digest_blocks.h"
#include "crypto/wipe.h"

namespace vzn {
namespace {

constexpr uint32_t kBlockSize = 128;
constexpr uint32_t kLengthOffset = 112;
// The format's padding keeps at least one zero byte between the 0x80 marker
// and the length, so a message of 111 bytes modulo 128 takes a second block.
constexpr uint32_t kMinimumGap = 1;

static_assert(sizeof(Sha512Context::buffer) == kBlockSize, "one block of input");

constexpr uint64_t kInitialState[8] = {
    0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
    0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179,
};

alignas(16) constexpr uint64_t kRound[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC, 0x3956C25BF348B538,
    0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118, 0xD807AA98A3030242, 0x12835B0145706FBE,
    0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2, 0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235,
    0xC19BF174CF692694, 0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5, 0x983E5152EE66DFAB,
    0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4, 0xC6E00BF33DA88FC2, 0xD5A79147930AA725,
    0x06CA6351E003826F, 0x142929670A0E6E70, 0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED,
    0x53380D139D95B3DF, 0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30, 0xD192E819D6EF5218,
    0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8, 0x19A4C116B8D2D0C8, 0x1E376C085141AB53,
    0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8, 0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373,
    0x682E6FF3D6B2B8A3, 0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B, 0xCA273ECEEA26619C,
    0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178, 0x06F067AA72176FBA, 0x0A637DC5A2C898A6,
    0x113F9804BEF90DAE, 0x1B710B35131C471B, 0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC,
    0x431D67C49C100D4C, 0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817,
};

inline uint64_t RotateRight(uint64_t value, int bits) { return (value >> bits) | (value << (64 - bits)); }

// Two schedule words side by side, so that the schedule runs in vector units
// beside the rounds' scalar work; without vector units the compiler splits it.
// Vectors stay local: passed between functions they would change the calling
// convention on targets without SSE. A build for size (the installer stub)
// schedules one word at a time: split pairs on a 32-bit target are twice the
// code.
#if defined(__OPTIMIZE_SIZE__)
typedef uint64_t ScheduleLanes;
#else
typedef uint64_t ScheduleLanes __attribute__((vector_size(16)));
#endif
constexpr int kScheduleWidth = sizeof(ScheduleLanes) / sizeof(uint64_t);

// Schedule words i and on, as many as there are lanes, also summed with their
// round constants.
inline void ScheduleWords(uint64_t w[80], uint64_t wk[80], int i) {
  ScheduleLanes w16, w15, w7, w2, constants;
  std::memcpy(&w16, w + i - 16, sizeof w16);
  std::memcpy(&w15, w + i - 15, sizeof w15);
  std::memcpy(&w7, w + i - 7, sizeof w7);
  std::memcpy(&w2, w + i - 2, sizeof w2);
  std::memcpy(&constants, kRound + i, sizeof constants);
  const ScheduleLanes sigma0 = ((w15 >> 1) | (w15 << 63)) ^ ((w15 >> 8) | (w15 << 56)) ^ (w15 >> 7);
  const ScheduleLanes sigma1 = ((w2 >> 19) | (w2 << 45)) ^ ((w2 >> 61) | (w2 << 3)) ^ (w2 >> 6);
  const ScheduleLanes next = w16 + sigma0 + w7 + sigma1;
  const ScheduleLanes nextWithConstants = next + constants;
  std::memcpy(w + i, &next, sizeof next);
  std::memcpy(wk + i, &nextWithConstants, sizeof nextWithConstants);
}

VZN_COMPRESS_FUNCTION void Sha512Compress(uint64_t state[8], const uint8_t* blocks, uint32_t count) {
  for (; count != 0; --count, blocks += kBlockSize) {
    alignas(16) uint64_t w[80];   // the message schedule
    alignas(16) uint64_t wk[80];  // the schedule plus the round constants
    for (int i = 0; i < 16; ++i) w[i] = LoadBe64(blocks + 8 * i);
    for (int i = 0; i < 16; ++i) wk[i] = w[i] + kRound[i];
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    // Fully unrolled for speed; a build for size (the installer stub) keeps
    // the loop, which on 32-bit targets is a tenth of the code.
#if defined(__OPTIMIZE_SIZE__)
#pragma GCC unroll 2
#else
#pragma GCC unroll 80
#endif
    for (int i = 0; i < 80; ++i) {
      // Sixteen rounds ahead of their use, so that both kinds of work overlap.
      if (i % kScheduleWidth == 0 && i < 64) ScheduleWords(w, wk, i + 16);
      const uint64_t t1 = h + wk[i] + (RotateRight(e, 14) ^ RotateRight(e, 18) ^ RotateRight(e, 41)) +
                          (g ^ (e & (f ^ g)));
      const uint64_t t2 =
          (RotateRight(a, 28) ^ RotateRight(a, 34) ^ RotateRight(a, 39)) + ((a & b) | (c & (a | b)));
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

}  // namespace

void Sha512Init(Sha512Context& context) {
  context = Sha512Context{};
  std::memcpy(context.state, kInitialState, sizeof kInitialState);
}

void Sha512Update(Sha512Context& context, const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return;
  const uint32_t used = static_cast<uint32_t>(context.bitCount[0] >> 3) % kBlockSize;
  const uint64_t low = context.bitCount[0] + (uint64_t{length} << 3);
  context.bitCount[1] += low < context.bitCount[0] ? 1 : 0;
  context.bitCount[0] = low;
  AbsorbIntoBlocks(context.buffer, used, static_cast<const uint8_t*>(data), length,
                   [&context](const uint8_t* blocks, uint32_t count) {
                     Sha512Compress(context.state, blocks, count);
                   });
}

void Sha512Final(uint8_t digest[64], Sha512Context& context) {
  const auto compress = [&context](const uint8_t* blocks, uint32_t count) {
    Sha512Compress(context.state, blocks, count);
  };
  const uint32_t used = static_cast<uint32_t>(context.bitCount[0] >> 3) % kBlockSize;
  PadLastBlock(context.buffer, used, kLengthOffset, kMinimumGap, compress);
  StoreBe64(context.buffer + kLengthOffset, context.bitCount[1]);
  StoreBe64(context.buffer + kLengthOffset + 8, context.bitCount[0]);
  compress(context.buffer, 1);
  for (int i = 0; i < 8; ++i) StoreBe64(digest + 8 * i, context.state[i]);
  WipeBytes(&context, sizeof context);  // it held message bytes, perhaps a password
}

}  // namespace vzn
