#include "unpack/huffman_table.h"

#include <cstdlib>

namespace vzn {
namespace {

constexpr uint32_t kRootBits = PrefixLookup::ROOT_BITS;

// The lookup entry keeps the symbol in 16 bits; the widest table in use has 15.
constexpr uint32_t kMaxSymbols = 1u << 16;
constexpr uint32_t kMaxTableBits = 15;
constexpr uint32_t kRootEntries = 1u << kRootBits;

// Every root entry whose codes are longer than the root has a sub-table as
// deep as its longest code. Those codes tile the entry's share of the code
// space, so each sub-table holds two of them at least: there are at most
// count / 2 sub-tables, each of at most 2^(bits - root bits) entries.
uint32_t LookupCapacity(uint32_t count, uint32_t bits) {
  if (bits <= kRootBits) return kRootEntries;
  const uint32_t subTables = count / 2 < kRootEntries ? count / 2 : kRootEntries;
  return kRootEntries + (subTables << (bits - kRootBits));
}
static_assert(kRootEntries + (kRootEntries << (kMaxTableBits - kRootBits)) <= kMaxSymbols,
              "sub-table links hold their first entry in 16 bits");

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
  lookup_ = static_cast<uint32_t*>(std::calloc(LookupCapacity(count, bits), sizeof lookup_[0]));
  if (!lengths_ || !lookup_) return false;
  count_ = count;
  bits_ = bits;
  return true;
}

// The lengths come from the packed stream: they are all checked, and the code
// proved complete, before the first lookup entry is written, so that a bad
// code leaves the lookup as it was and every fill stays inside it.
//
// Code positions are counted in units of the finer of the table's and the
// root's width: a code of length L covers 2^(fine - L) of them, starting at
// the position whose top L bits are the code.
bool HuffmanTable::Build() {
  uint32_t lengthCounts[MAX_CODE_LENGTH + 1] = {};
  for (uint32_t symbol = 0; symbol < count_; ++symbol) {
    const uint32_t length = lengths_[symbol];
    if (length > bits_) return false;
    ++lengthCounts[length];
  }
  const uint32_t fine = bits_ > kRootBits ? bits_ : kRootBits;
  // next[L]: the first position of the codes of length L, codes of the
  // shorter lengths coming first.
  uint32_t next[MAX_CODE_LENGTH + 1] = {};
  uint64_t filled = 0;
  for (uint32_t length = 1; length <= bits_; ++length) {
    next[length] = uint32_t(filled);
    filled += uint64_t(lengthCounts[length]) << (fine - length);
  }
  if (filled != (1u << fine)) return false;

  if (bits_ > kRootBits) FillSubTableLinks(next, lengthCounts);
  const uint32_t rootShift = fine - kRootBits;
  const uint32_t belowRoot = (1u << rootShift) - 1;
  for (uint32_t symbol = 0; symbol < count_; ++symbol) {
    const uint32_t length = lengths_[symbol];
    if (length == 0) continue;
    const uint32_t position = next[length];
    next[length] += 1u << (fine - length);
    uint32_t* fill;
    uint32_t entries;
    if (length <= kRootBits) {
      fill = lookup_ + (position >> rootShift);
      entries = 1u << (kRootBits - length);
    } else {
      const uint32_t link = lookup_[position >> rootShift];
      const uint32_t subTable = link >> PrefixLookup::SYMBOL_SHIFT;
      const uint32_t subBits = 32 - (link & PrefixLookup::LENGTH_MASK);
      fill = lookup_ + subTable + ((position & belowRoot) >> (rootShift - subBits));
      entries = 1u << (kRootBits + subBits - length);
    }
    const uint32_t entry = (symbolEntries_ ? symbolEntries_[symbol] : symbol << PrefixLookup::SYMBOL_SHIFT) | length;
    for (uint32_t* const end = fill + entries; fill != end;) *fill++ = entry;
  }
  return true;
}

// The codes longer than the root come last, in order of length, so the
// longest code under a root entry is the last length to reach it. Root
// entries first note that depth, then become links to sub-tables laid out
// one after the other behind the root.
void HuffmanTable::FillSubTableLinks(const uint32_t* next, const uint32_t* lengthCounts) {
  const uint32_t rootShift = bits_ - kRootBits;
  for (uint32_t length = kRootBits + 1; length <= bits_; ++length) {
    if (lengthCounts[length] == 0) continue;
    const uint32_t first = next[length] >> rootShift;
    const uint32_t last = (next[length] + (lengthCounts[length] << (bits_ - length)) - 1) >> rootShift;
    for (uint32_t root = first; root <= last; ++root) lookup_[root] = length - kRootBits;
  }
  uint32_t start = kRootEntries;
  for (uint32_t root = next[kRootBits + 1] >> rootShift; root < kRootEntries; ++root) {
    const uint32_t subBits = lookup_[root];
    lookup_[root] = start << PrefixLookup::SYMBOL_SHIFT | PrefixLookup::SUB_TABLE | (32 - subBits);
    start += 1u << subBits;
  }
}

}  // namespace vzn
