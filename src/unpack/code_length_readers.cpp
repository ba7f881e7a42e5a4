// The code lengths of a table as the packed stream sends them. Everything
// read here comes from the file: runs are cut at the table's end, and a
// length outside what a code can hold fails before it is stored or used.
#include "unpack/huffman_table.h"

namespace vzn {
namespace {

constexpr uint32_t kLengthBits = 4;
constexpr uint32_t kRepeatPrevious = 16;
constexpr uint32_t kLastRunSymbol = 18;

// Extra bits and smallest run of the pre-code's run symbols 16, 17 and 18.
struct RunForm {
  uint32_t extraBits;
  uint32_t base;
};
constexpr RunForm kRunForms[] = {{2, 3}, {3, 3}, {7, 11}};

// The loops below keep the reader's position in registers: the lengths they
// store could otherwise alias it.
bool FillPrecodedLengths(const HuffmanTable& precode, HuffmanTable& table, BitCursor& bits) {
  uint32_t* const lengths = table.Lengths();
  const uint32_t count = table.Count();
  uint32_t symbol = 0;
  while (symbol < count) {
    const uint32_t code = precode.Decode(bits);
    if (code < kRepeatPrevious) {
      lengths[symbol++] = code;
      continue;
    }
    // The first symbol has no previous length to repeat.
    if (code > kLastRunSymbol || (code == kRepeatPrevious && symbol == 0)) return false;
    const RunForm& form = kRunForms[code - kRepeatPrevious];
    const uint32_t run = bits.ReadBits(form.extraBits) + form.base;
    const uint32_t value = code == kRepeatPrevious ? lengths[symbol - 1] : 0;
    const uint32_t end = run < count - symbol ? symbol + run : count;
    while (symbol < end) lengths[symbol++] = value;
  }
  return true;
}

// Patterns, first bit at the top: 0 same, 10 +1, 1100 -1, 1101 +2, 111 and
// 4 bits a new length. One look at the window decides each step.
bool FillDeltaLengths(HuffmanTable& table, BitCursor& bits) {
  uint32_t* const lengths = table.Lengths();
  uint32_t current = bits.ReadBits(kLengthBits);
  lengths[0] = current;
  for (uint32_t symbol = 1; symbol < table.Count(); ++symbol) {
    const uint32_t window = bits.Window();
    if ((window >> 31) == 0) {
      bits.Skip(1);
    } else if ((window >> 30) == 0x2) {
      ++current;
      bits.Skip(2);
    } else if ((window >> 29) == 0x7) {
      current = (window >> 25) & 0xF;
      bits.Skip(7);
    } else {
      // 1100 or 1101; a step below 0 wraps, and fails with the step above 16.
      current += (window >> 28) == 0xD ? 2 : uint32_t(-1);
      bits.Skip(4);
    }
    if (current > HuffmanTable::MAX_CODE_LENGTH) return false;
    lengths[symbol] = current;
  }
  return true;
}

}  // namespace

bool ReadPlainLengths(HuffmanTable& table, BitReader& reader) {
  uint32_t* const lengths = table.Lengths();
  for (uint32_t symbol = 0; symbol < table.Count(); ++symbol) {
    lengths[symbol] = reader.ReadBits(kLengthBits);
  }
  return table.Build();
}

bool ReadPrecodedLengths(const HuffmanTable& precode, HuffmanTable& table, BitReader& reader) {
  BitCursor bits = reader.Cursor();
  const bool read = FillPrecodedLengths(precode, table, bits);
  reader.Resume(bits);
  return read && table.Build();
}

bool ReadDeltaLengths(HuffmanTable& table, BitReader& reader) {
  BitCursor bits = reader.Cursor();
  const bool read = FillDeltaLengths(table, bits);
  reader.Resume(bits);
  return read && table.Build();
}

}  // namespace vzn
