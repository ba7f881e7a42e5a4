#include "unpack/call_filter.h"

#include <cstring>

#include "crypto/byte_order.h"

namespace vzn {
namespace {

constexpr uint8_t kCallOpcode = 0xE8;
constexpr uint32_t kShortestScannedChunk = 256;
// An operand must fit with room to spare: no opcode is looked for among the
// last 7 bytes of a chunk.
constexpr uint32_t kUnscannedTail = 7;
constexpr uint32_t kOpcodeAndOperand = 5;

// Positions and sizes are compared as signed 32-bit values and wrap as such.
int32_t Wrapped(uint32_t value) { return int32_t(value); }

// The three regions of a stored operand x at position p: above zero and below
// the size it was made relative; below zero and not reaching past the chunk's
// start it was made absolute; anything else was left alone. The negation is
// taken in 64 bits, so that -2^31 falls in the last region.
bool InRelativeRegion(int32_t x, int32_t size) { return 0 < x && x < size; }
bool InAbsoluteRegion(int32_t x, int32_t p) { return x < 0 && -int64_t(x) < p; }

bool DecodeOperand(uint8_t* operand, int32_t p, int32_t size) {
  const int32_t x = Wrapped(LoadLe32(operand));
  if (InRelativeRegion(x, size)) {
    StoreLe32(operand, uint32_t(x) - uint32_t(p));
  } else if (InAbsoluteRegion(x, p)) {
    StoreLe32(operand, uint32_t(x) + uint32_t(size));
  }
  return true;
}

// The stored form that DecodeOperand turns back into y; none for some values
// (size - p, for one), since two regions can map onto the same value.
bool EncodeOperand(uint8_t* operand, int32_t p, int32_t size) {
  const int32_t y = Wrapped(LoadLe32(operand));
  const int32_t relative = Wrapped(uint32_t(y) + uint32_t(p));
  if (InRelativeRegion(relative, size)) {
    StoreLe32(operand, uint32_t(relative));
    return true;
  }
  const int32_t absolute = Wrapped(uint32_t(y) - uint32_t(size));
  if (InAbsoluteRegion(absolute, p)) {
    StoreLe32(operand, uint32_t(absolute));
    return true;
  }
  return !InRelativeRegion(y, size) && !InAbsoluteRegion(y, p);
}

using OperandStep = bool (*)(uint8_t* operand, int32_t p, int32_t size);

// The opcode positions depend only on bytes outside operands, which both
// directions leave alone, so encoder and decoder find the same ones.
bool ScanCalls(uint8_t* bytes, uint32_t count, uint32_t* position, uint32_t size, OperandStep step) {
  if (count >= kShortestScannedChunk) {
    const uint32_t end = count - kUnscannedTail;
    uint32_t i = 0;
    while (i < end) {
      const void* hit = std::memchr(bytes + i, kCallOpcode, end - i);
      if (!hit) break;
      i = uint32_t(static_cast<const uint8_t*>(hit) - bytes);
      if (!step(bytes + i + 1, Wrapped(*position + i), Wrapped(size))) return false;
      i += kOpcodeAndOperand;
    }
  }
  *position += count;
  return true;
}

}  // namespace

void DecodeCalls(uint8_t* bytes, uint32_t count, uint32_t* position, uint32_t size) {
  ScanCalls(bytes, count, position, size, DecodeOperand);
}

bool EncodeCalls(uint8_t* bytes, uint32_t count, uint32_t* position, uint32_t size) {
  return ScanCalls(bytes, count, position, size, EncodeOperand);
}

}  // namespace vzn
