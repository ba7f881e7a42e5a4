#include "unpack/huffman_table.h"

#include <cstdlib>

namespace vzn {
namespace {

// The lookup entry keeps the symbol in 16 bits; the widest table in use has 15.
constexpr uint32_t kMaxSymbols = 1u << 16;
constexpr uint32_t kMaxTableBits = 15;

}  // namespace

HuffmanTable::~HuffmanTable() {
  std::free(lengths_);
  std::free(lookup_);
}

bool HuffmanTable::Create(uint32_t count, uint32_t bits) {
  std::free(lengths_);
  std::free(lookup_);
  lengths_ = nullptr;
  lookup_ = nullptr;
  count_ = 0;
  bits_ = 0;
  if (count == 0 || count > kMaxSymbols || bits == 0 || bits > kMaxTableBits) return false;
  // Zeroed, so that a table is never read uninitialised, even unbuilt.
  lengths_ = static_cast<uint32_t*>(std::calloc(count, sizeof lengths_[0]));
  lookup_ = static_cast<uint32_t*>(std::calloc(size_t(1) << bits, sizeof lookup_[0]));
  if (!lengths_ || !lookup_) return false;
  count_ = count;
  bits_ = bits;
  return true;
}

// The lengths come from the packed stream: they are all checked, and the code
// proved complete, before the first lookup entry is written, so that a bad
// code leaves the lookup as it was and every fill stays inside it.
bool HuffmanTable::Build() {
  uint32_t lengthCounts[MAX_CODE_LENGTH + 1] = {};
  for (uint32_t symbol = 0; symbol < count_; ++symbol) {
    const uint32_t length = lengths_[symbol];
    if (length > bits_) return false;
    ++lengthCounts[length];
  }
  // next[L]: the first lookup entry of the codes of length L, codes of the
  // shorter lengths coming first.
  uint32_t next[MAX_CODE_LENGTH + 1] = {};
  uint64_t filled = 0;
  for (uint32_t length = 1; length <= bits_; ++length) {
    next[length] = uint32_t(filled);
    filled += uint64_t(lengthCounts[length]) << (bits_ - length);
  }
  if (filled != (1u << bits_)) return false;

  for (uint32_t symbol = 0; symbol < count_; ++symbol) {
    const uint32_t length = lengths_[symbol];
    if (length == 0) continue;
    const uint32_t entry = symbol | length << 16;
    uint32_t* fill = lookup_ + next[length];
    uint32_t* const end = fill + (1u << (bits_ - length));
    next[length] += 1u << (bits_ - length);
    while (fill != end) *fill++ = entry;
  }
  return true;
}

}  // namespace vzn
