#pragma once
// The alphabets of the methods 1 to 4 stream, shared by its reader and its
// writer: main symbols, length classes, short distances, distance slots.
#include <cstdint>

namespace vzn::lz {

// Main alphabet (tables A and B).
constexpr uint32_t MAIN_SYMBOLS = 310;
constexpr uint32_t SYMBOL_REPEAT_LAST = 256;     // last length from last distance
constexpr uint32_t SYMBOL_FIRST_HISTORY = 257;   // 257-260: history, newest first
constexpr uint32_t SYMBOL_FIRST_SHORT2 = 261;    // 261-268: length 2
constexpr uint32_t SYMBOL_FIRST_SHORT3 = 269;    // 269-283: length 3
constexpr uint32_t SYMBOL_FIRST_CLASS = 284;     // 284-307: length class + 4
constexpr uint32_t SYMBOL_LONG_LENGTH = 308;     // 14 bits + 257
constexpr uint32_t SYMBOL_UNDEFINED = 309;       // no meaning: invalid data

constexpr uint32_t LENGTH_SYMBOLS = 25;          // 24 classes and the long escape
constexpr uint32_t LENGTH_SYMBOL_LONG = 24;
constexpr uint32_t LONG_LENGTH_BITS = 14;
constexpr uint32_t LONG_LENGTH_BASE = 257;
constexpr uint32_t DISTANCE_SYMBOLS = 56;
constexpr uint32_t PRECODE_SYMBOLS = 19;

constexpr uint32_t LENGTH_CLASSES = 24;
constexpr uint8_t LENGTH_BASE[LENGTH_CLASSES] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  16,
                                                 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 224};
constexpr uint8_t LENGTH_EXTRA_BITS[LENGTH_CLASSES] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,
                                                       2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5};

// Distance = base + extra + 1.
constexpr uint32_t SHORT2_CODES = 8;
constexpr uint16_t SHORT2_BASE[SHORT2_CODES] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t SHORT2_EXTRA_BITS[SHORT2_CODES] = {2, 2, 3, 4, 5, 6, 6, 6};
constexpr uint32_t SHORT3_CODES = 15;
constexpr uint16_t SHORT3_BASE[SHORT3_CODES] = {0,   1,   2,     4,     8,     16,    32,  64,
                                                128, 256, 512, 1024, 2048, 4096, 8192};
constexpr uint8_t SHORT3_EXTRA_BITS[SHORT3_CODES] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Repeated-distance matches are one byte longer from this distance on, and
// one more from the second; class matches only by the second.
constexpr uint32_t FIRST_LONGER_DISTANCE = 16384;
constexpr uint32_t SECOND_LONGER_DISTANCE = 262144;

constexpr uint32_t MAX_DISTANCE_SLOTS = 52;

// Distance slots for a window: 2K + 16 slots, K = 17 for 2 MiB, 18 for 4 MiB,
// 16 for every other size.
struct DistanceSlots {
  uint32_t count;
  uint32_t base[MAX_DISTANCE_SLOTS];
  uint8_t extraBits[MAX_DISTANCE_SLOTS];
};

inline void BuildDistanceSlots(uint32_t dictionarySize, DistanceSlots* slots) {
  const uint32_t k = dictionarySize == (2u << 20) ? 17 : dictionarySize == (4u << 20) ? 18 : 16;
  slots->count = 2 * k + 16;
  for (uint32_t slot = 0; slot < slots->count; ++slot) {
    uint32_t extra, base;
    if (slot < 4) {
      extra = 0;
      base = slot;
    } else if (slot < 2 * k + 4) {
      extra = slot / 2 - 1;
      base = (2 + (slot & 1)) << extra;
    } else {
      extra = k;
      base = (slot - 2 * k) << k;
    }
    slots->base[slot] = base;
    slots->extraBits[slot] = uint8_t(extra);
  }
}

}  // namespace vzn::lz
