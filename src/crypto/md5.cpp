#include "crypto/md5.h"

#include <cstring>

#include "crypto/byte_order.h"
#include "crypto/digest_blocks.h"
#include "crypto/wipe.h"

namespace vzn {
namespace {

constexpr uint32_t kBlockSize = 64;
constexpr uint32_t kLengthOffset = 56;
constexpr uint32_t kMinimumGap = 0;  // the marker may end right at the length
constexpr int32_t kOneShotLimit = 276;  // the one-shot form's work buffer

static_assert(sizeof(Md5Context::buffer) == kBlockSize, "one block of input");

constexpr uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// floor(|sin(i + 1)| * 2^32), one per step.
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// Rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// Step i's new word b. Everything that does not wait for the newest word b is
// summed first, which keeps the dependent chain short.
inline uint32_t Step(int i, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t word) {
  uint32_t sum = a + kSine[i] + word;
  switch (i / 16) {
    case 0: sum += d ^ (b & (c ^ d)); break;
    case 1: sum += (c & ~d); sum += (b & d); break;  // disjoint bits: the or is a sum
    case 2: sum += b ^ (c ^ d); break;
    default: sum += c ^ (b | ~d); break;
  }
  return b + RotateLeft(sum, kShift[i / 16][i % 4]);
}

// The message word that step i takes.
inline int WordIndex(int i) {
  switch (i / 16) {
    case 0: return i;
    case 1: return (5 * i + 1) % 16;
    case 2: return (3 * i + 5) % 16;
    default: return (7 * i) % 16;
  }
}

VZN_COMPRESS_FUNCTION void Md5Compress(uint32_t state[4], const uint8_t* blocks, uint32_t count) {
  for (; count != 0; --count, blocks += kBlockSize) {
    uint32_t word[16];
    for (int i = 0; i < 16; ++i) word[i] = LoadLe32(blocks + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Fully unrolled for speed; a build for size (the installer stub) keeps
    // the loop, a sixth of the code.
#if defined(__OPTIMIZE_SIZE__)
#pragma GCC unroll 1
#else
#pragma GCC unroll 64
#endif
    for (int i = 0; i < 64; ++i) {
      const uint32_t next = Step(i, a, b, c, d, word[WordIndex(i)]);
      a = d;
      d = c;
      c = b;
      b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
  }
}

}  // namespace

void Md5Init(Md5Context& context) {
  context = Md5Context{};
  std::memcpy(context.state, kInitialState, sizeof kInitialState);
}

void Md5Update(Md5Context& context, const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return;
  const uint32_t used = (context.bitCountLow >> 3) % kBlockSize;
  const uint32_t low = context.bitCountLow + (length << 3);
  context.bitCountHigh += (length >> 29) + (low < context.bitCountLow ? 1 : 0);
  context.bitCountLow = low;
  AbsorbIntoBlocks(context.buffer, used, static_cast<const uint8_t*>(data), length,
                   [&context](const uint8_t* blocks, uint32_t count) {
                     Md5Compress(context.state, blocks, count);
                   });
}

void Md5Final(uint8_t digest[16], Md5Context& context) {
  const auto compress = [&context](const uint8_t* blocks, uint32_t count) {
    Md5Compress(context.state, blocks, count);
  };
  PadLastBlock(context.buffer, (context.bitCountLow >> 3) % kBlockSize, kLengthOffset, kMinimumGap, compress);
  StoreLe32(context.buffer + kLengthOffset, context.bitCountLow);
  StoreLe32(context.buffer + kLengthOffset + 4, context.bitCountHigh);
  compress(context.buffer, 1);
  for (int i = 0; i < 4; ++i) StoreLe32(digest + 4 * i, context.state[i]);
  WipeBytes(&context, sizeof context);  // it held message bytes, perhaps a password
}

void Md5Digest(const void* data, int32_t length, uint8_t digest[16]) {
  Md5Context context;
  Md5Init(context);
  if (data != nullptr && length > 0) {
    Md5Update(context, data, static_cast<uint32_t>(length < kOneShotLimit ? length : kOneShotLimit));
  }
  Md5Final(digest, context);
}

}  // namespace vzn
