#pragma once
// A canonical prefix code read from the packed stream: built from a list of
// code lengths into a full lookup table indexed by the next `bits` bits.
#include <cstdint>

#include "unpack/bit_reader.h"

namespace vzn {

class HuffmanTable {
 public:
  // No code may be longer than this; longer ones (and any length above the
  // table's bits) make the code invalid.
  static constexpr uint32_t MAX_CODE_LENGTH = 16;

  HuffmanTable() = default;
  ~HuffmanTable();
  HuffmanTable(const HuffmanTable&) = delete;
  HuffmanTable& operator=(const HuffmanTable&) = delete;

  // Allocates the lengths (count, all 0) and the lookup (2^bits entries);
  // false when memory is short, and for sizes that the lookup entries cannot
  // hold (count 0 or above 65,536, bits 0 or above 15).
  bool Create(uint32_t count, uint32_t bits);

  uint32_t Count() const { return count_; }
  uint32_t Bits() const { return bits_; }
  // The code lengths, 0 for a symbol that does not occur; filled by the
  // length readers below (or by a test) before Build.
  uint32_t* Lengths() { return lengths_; }
  const uint32_t* Lengths() const { return lengths_; }

  // Builds the lookup; false unless the lengths form a complete code that
  // fits the table. Never writes outside the table.
  bool Build();

  // The next symbol: one lookup, one skip. Only for a built table.
  uint32_t Decode(BitReader& reader) const {
    const uint32_t entry = lookup_[reader.Window() >> (32 - bits_)];
    reader.Skip(entry >> 16);
    return entry & 0xFFFF;
  }

 private:
  uint32_t count_ = 0;
  uint32_t bits_ = 0;
  uint32_t* lengths_ = nullptr;
  // Each entry holds the symbol in its low half and its code length above.
  uint32_t* lookup_ = nullptr;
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
