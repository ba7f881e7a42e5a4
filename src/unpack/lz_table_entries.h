#pragma once
// What the lookups of the methods 1 to 4 tables hold for each symbol: its
// kind, the count of extra bits that follow its code, and the value that
// they add to. One lookup then gives a literal, a whole length or a short
// distance, and in two-table blocks the table of the next symbol.
#include <cstdint>

#include "unpack/huffman_table.h"
#include "unpack/lz_symbols.h"

namespace vzn::lz {

// Bits 0-4 hold the code length (the table's own), 5-9 the extra bits,
// 10-12 the kind, 14 whether the next symbol comes from table B, and the
// high half the value.
constexpr uint32_t ENTRY_EXTRA_SHIFT = 5;
constexpr uint32_t ENTRY_KIND_SHIFT = 10;
constexpr uint32_t ENTRY_NEXT_IN_B = 1u << 14;
constexpr uint32_t ENTRY_VALUE_SHIFT = PrefixLookup::SYMBOL_SHIFT;
static_assert(PrefixLookup::LENGTH_MASK < (1u << ENTRY_EXTRA_SHIFT) && ENTRY_NEXT_IN_B < PrefixLookup::SUB_TABLE,
              "the entry's fields leave the code length and the sub-table mark alone");

enum EntryKind : uint32_t {
  KIND_LITERAL,    // value: the byte
  KIND_SHORT2,     // length 2; value + extra: the distance
  KIND_SHORT3,     // length 3; value + extra: the distance
  KIND_CLASS,      // value + extra: a length, longer by the distance rules
  KIND_LONG,       // value + extra: a length taken as it is
  KIND_HISTORY,    // value: the symbol, which picks a distance of the history
  KIND_REPEAT,     // the last repeated match again
  KIND_UNDEFINED,  // no meaning: invalid data
};
constexpr uint32_t ENTRY_KIND_MASK = 7;

inline uint32_t EntryKindOf(uint32_t entry) { return (entry >> ENTRY_KIND_SHIFT) & ENTRY_KIND_MASK; }
inline uint32_t EntryValue(uint32_t entry) { return entry >> ENTRY_VALUE_SHIFT; }
inline uint32_t EntryCodeLength(uint32_t entry) { return entry & PrefixLookup::LENGTH_MASK; }
inline uint32_t EntryExtraBits(uint32_t entry) { return (entry >> ENTRY_EXTRA_SHIFT) & 0x1F; }

constexpr uint32_t MakeEntry(EntryKind kind, uint32_t value, uint32_t extraBits) {
  return value << ENTRY_VALUE_SHIFT | kind << ENTRY_KIND_SHIFT | extraBits << ENTRY_EXTRA_SHIFT;
}

// The main alphabet; symbols above the block's threshold send the next
// symbol to table B (a single-table block has none above).
inline void BuildMainEntries(uint32_t threshold, uint32_t* entries) {
  for (uint32_t symbol = 0; symbol < MAIN_SYMBOLS; ++symbol) {
    uint32_t entry;
    if (symbol < SYMBOL_REPEAT_LAST) {
      entry = MakeEntry(KIND_LITERAL, symbol, 0);
    } else if (symbol == SYMBOL_REPEAT_LAST) {
      entry = MakeEntry(KIND_REPEAT, 0, 0);
    } else if (symbol < SYMBOL_FIRST_SHORT2) {
      entry = MakeEntry(KIND_HISTORY, symbol, 0);
    } else if (symbol < SYMBOL_FIRST_SHORT3) {
      const uint32_t index = symbol - SYMBOL_FIRST_SHORT2;
      entry = MakeEntry(KIND_SHORT2, SHORT2_BASE[index] + 1, SHORT2_EXTRA_BITS[index]);
    } else if (symbol < SYMBOL_FIRST_CLASS) {
      const uint32_t index = symbol - SYMBOL_FIRST_SHORT3;
      entry = MakeEntry(KIND_SHORT3, SHORT3_BASE[index] + 1, SHORT3_EXTRA_BITS[index]);
    } else if (symbol < SYMBOL_LONG_LENGTH) {
      const uint32_t index = symbol - SYMBOL_FIRST_CLASS;
      entry = MakeEntry(KIND_CLASS, LENGTH_BASE[index] + 4, LENGTH_EXTRA_BITS[index]);
    } else if (symbol == SYMBOL_LONG_LENGTH) {
      entry = MakeEntry(KIND_LONG, LONG_LENGTH_BASE, LONG_LENGTH_BITS);
    } else {
      entry = MakeEntry(KIND_UNDEFINED, 0, 0);
    }
    entries[symbol] = entry | (symbol > threshold ? ENTRY_NEXT_IN_B : 0);
  }
}

// The length table of repeated-distance matches.
inline void BuildLengthEntries(uint32_t* entries) {
  for (uint32_t symbol = 0; symbol < LENGTH_CLASSES; ++symbol) {
    entries[symbol] = MakeEntry(KIND_CLASS, LENGTH_BASE[symbol] + 2, LENGTH_EXTRA_BITS[symbol]);
  }
  entries[LENGTH_SYMBOL_LONG] = MakeEntry(KIND_LONG, LONG_LENGTH_BASE, LONG_LENGTH_BITS);
}

// The distance table: the value is the slot, whose base the slots hold;
// symbols beyond the window's slots have no meaning.
inline void BuildDistanceEntries(const DistanceSlots& slots, uint32_t* entries) {
  for (uint32_t symbol = 0; symbol < DISTANCE_SYMBOLS; ++symbol) {
    entries[symbol] = symbol < slots.count ? MakeEntry(KIND_CLASS, symbol, slots.extraBits[symbol])
                                           : MakeEntry(KIND_UNDEFINED, 0, 0);
  }
}

}  // namespace vzn::lz
