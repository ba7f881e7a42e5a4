#include "pack/encode/lz_compact_tokens.h"

#include "pack/encode/lz_symbol_coding.h"

namespace vzn::lz {
namespace {

// Each record's first bit tells its kind. A literal run is its count
// shifted up by one, in 7-bit groups with a continuation bit (so its first
// bit is 0); a match is 1 | length << 1 | distance << 16 in five bytes.
constexpr uint32_t kLengthBits = 15;
constexpr uint32_t kDistanceBits = 23;
constexpr size_t kMatchBytes = 5;
constexpr uint64_t kFarthestDistance = uint64_t{4} << 20;  // the largest window
static_assert(LONGEST_MATCH < (1u << kLengthBits), "a match length fits its field");
static_assert(kFarthestDistance < (uint64_t{1} << kDistanceBits), "the farthest distance fits its field");
static_assert(1 + kLengthBits + kDistanceBits <= 8 * kMatchBytes, "a match fits its bytes");

}  // namespace

void CompactTokens::AddLiterals(uint64_t count) {
  uint64_t value = count << 1;
  while (value >= 0x80) {
    bytes_.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  bytes_.push_back(uint8_t(value));
}

void CompactTokens::Add(const std::vector<Token>& tokens) {
  count_ += tokens.size();
  uint64_t literals = 0;
  for (const Token& token : tokens) {
    if (token.length == 0) {
      ++literals;
      continue;
    }
    if (literals != 0) AddLiterals(literals);
    literals = 0;
    const uint64_t record = 1 | uint64_t{token.length} << 1 | uint64_t{token.distance} << (1 + kLengthBits);
    for (size_t k = 0; k < kMatchBytes; ++k) bytes_.push_back(uint8_t(record >> (8 * k)));
  }
  if (literals != 0) AddLiterals(literals);
}

void CompactTokens::Expand(std::vector<Token>& tokens) const {
  // Grown once with every token a literal {0, 0}: runs of literals are then
  // only skipped, and the matches written over their places.
  const size_t base = tokens.size();
  tokens.resize(base + count_);
  Token* out = tokens.data() + base;
  const uint8_t* p = bytes_.data();
  const uint8_t* const end = p + bytes_.size();
  while (p != end) {
    if (*p & 1) {
      uint64_t record = 0;
      for (size_t k = 0; k < kMatchBytes; ++k) record |= uint64_t{p[k]} << (8 * k);
      p += kMatchBytes;
      *out++ = {uint32_t(record >> 1) & ((1u << kLengthBits) - 1), uint32_t(record >> (1 + kLengthBits))};
      continue;
    }
    uint64_t value = 0;
    for (uint32_t shift = 0;; shift += 7) {
      value |= uint64_t{*p & 0x7Fu} << shift;
      if (!(*p++ & 0x80)) break;
    }
    out += size_t(value >> 1);
  }
}

}  // namespace vzn::lz
