#pragma once
// A canonical prefix code read from the packed stream: built from a list of
// code lengths into a lookup indexed by the next bits of the stream.
#include <cstdint>

#include "unpack/bit_reader.h"

namespace vzn {

// A built table's lookup, small enough for a decoding loop to keep in a
// register.
class PrefixLookup {
 public:
  // Width of the first-level lookup, whatever the table's bits: small enough
  // to stay in the first-level cache and to rebuild quickly at every block.
  // Longer codes continue in sub-tables.
  static constexpr uint32_t ROOT_BITS = 10;

  // The next symbol: a lookup (two for a code longer than ROOT_BITS) and one
  // skip.
  uint32_t Decode(BitCursor& bits) const {
    const uint32_t entry = Find(bits.Window());
    bits.Skip(entry & LENGTH_MASK);
    return entry >> SYMBOL_SHIFT;
  }
  uint32_t Decode(BitReader& reader) const {
    BitCursor bits = reader.Cursor();
    const uint32_t symbol = Decode(bits);
    reader.Resume(bits);
    return symbol;
  }

  // A symbol entry holds the symbol in its high half (or what the table's
  // symbol entries say) and its code length in the low bits, where a shift
  // can take it as it stands. A sub-table entry holds the sub-table's first
  // entry in its high half, a mark, and the shift that leaves the
  // sub-table's index bits of a window already shifted past the root bits.
  static constexpr uint32_t SYMBOL_SHIFT = 16;
  static constexpr uint32_t LENGTH_MASK = 0x1F;
  static constexpr uint32_t SUB_TABLE = 0x8000;

  // The symbol entry of the code at the top of window (the next 32 bits of
  // the stream); its code is not consumed.
  uint32_t Find(uint32_t window) const { return Resolve(Root(window), window); }

  // Find in two steps, for a loop that tests the root entry for a symbol and
  // a kind of its own at once: the root entry, symbol or sub-table mark, and
  // the symbol entry that it leads to.
  uint32_t Root(uint32_t window) const { return entries_[window >> (32 - ROOT_BITS)]; }
  uint32_t Resolve(uint32_t root, uint32_t window) const {
    if ((root & SUB_TABLE) == 0) return root;
    return entries_[(root >> SYMBOL_SHIFT) + ((window << ROOT_BITS) >> (root & LENGTH_MASK))];
  }

 private:
  friend class HuffmanTable;

  explicit PrefixLookup(const uint32_t* entries) : entries_(entries) {}

  const uint32_t* entries_;
};

class HuffmanTable {
 public:
  // No code may be longer than this; longer ones (and any length above the
  // table's bits) make the code invalid.
  static constexpr uint32_t MAX_CODE_LENGTH = 16;

  HuffmanTable() = default;
  ~HuffmanTable();
  HuffmanTable(const HuffmanTable&) = delete;
  HuffmanTable& operator=(const HuffmanTable&) = delete;

  // Allocates the lengths (count, all 0) and the lookup; false when memory
  // is short, and for sizes that the lookup entries cannot hold (count 0 or
  // above 65,536, bits 0 or above 15).
  bool Create(uint32_t count, uint32_t bits);

  uint32_t Count() const { return count_; }
  uint32_t Bits() const { return bits_; }
  // The code lengths, 0 for a symbol that does not occur; filled by the
  // length readers below (or by a test) before Build.
  uint32_t* Lengths() { return lengths_; }
  const uint32_t* Lengths() const { return lengths_; }

  // What the lookup holds for each symbol instead of the symbol itself
  // (count values, each with the code length bits and the sub-table mark
  // clear), so that a decoder finds what a symbol means with its code; then
  // only Lookup().Find reads the table. The values must outlive the table's
  // builds; null gives the symbols back.
  void SetSymbolEntries(const uint32_t* entries) { symbolEntries_ = entries; }

  // Builds the lookup; false unless the lengths form a complete code that
  // fits the table. Never writes outside the table.
  bool Build();

  // Only for a built table (an unbuilt one decodes symbol 0 from no bits).
  PrefixLookup Lookup() const { return PrefixLookup(lookup_); }
  uint32_t Decode(BitCursor& bits) const { return Lookup().Decode(bits); }
  uint32_t Decode(BitReader& reader) const { return Lookup().Decode(reader); }

 private:
  void FillSubTableLinks(const uint32_t* next, const uint32_t* lengthCounts);

  uint32_t count_ = 0;
  uint32_t bits_ = 0;
  uint32_t* lengths_ = nullptr;
  uint32_t* lookup_ = nullptr;
  const uint32_t* symbolEntries_ = nullptr;
};

// The three ways the packed stream sends code lengths. Each fills the table's
// lengths, then builds it, and returns what Build returned.
// 4 bits per symbol, in symbol order.
bool ReadPlainLengths(HuffmanTable& table, BitReader& reader);
// Lengths coded with an already built 19-symbol pre-code: 0-15 a length,
// 16 repeats the previous length 3-6 times (2 more bits), 17 gives 3-10
// zeros (3 bits), 18 gives 11-138 zeros (7 bits). A run is cut at the
// table's end; a repeat with no previous length fails.
bool ReadPrecodedLengths(const HuffmanTable& precode, HuffmanTable& table, BitReader& reader);
// Delta coding: 4 bits for symbol 0, then per symbol 0 (same), 10 (+1),
// 1100 (-1), 1101 (+2), 111 + 4 bits (that value). A length that leaves
// 0..16 on the way fails.
bool ReadDeltaLengths(HuffmanTable& table, BitReader& reader);

}  // namespace vzn
