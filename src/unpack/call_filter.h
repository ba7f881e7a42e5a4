#pragma once
// The x86 call filter: the 32-bit operand after each 0xE8 byte is stored
// relative to its position. It works chunk by chunk: a chunk under 256 bytes
// is not scanned, an 0xE8 among the last 7 bytes of a chunk is left alone,
// and the position advances by every chunk's length.
#include <cstdint>

namespace vzn {

// Undoes the filter over one output chunk; position is the number of bytes
// that passed the filter before it, size the low 32 bits of the entry's size.
void DecodeCalls(uint8_t* bytes, uint32_t count, uint32_t* position, uint32_t size);

// Applies the filter to one chunk of plain bytes, so that DecodeCalls over the
// same chunk gives them back. False when an operand has no stored form that
// decodes to it (the mapping is not onto); the chunk is then partly changed
// and must not be used with the filter.
bool EncodeCalls(uint8_t* bytes, uint32_t count, uint32_t* position, uint32_t size);

}  // namespace vzn
