#pragma once
// The decoder of methods 1 to 4: LZ77 over a window of up to 4 MiB, with
// prefix-coded and range-coded blocks, output chunks through the entry's
// delta filter and x86 call filter. Its window and match history outlive an
// entry, so that a solid entry can refer to the entries before it.
#include <cstdint>

namespace vzn {

class Unpacker;

class LzDecoder {
 public:
  explicit LzDecoder(Unpacker& unpacker);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window, the output buffer and the tables; false when
  // memory is short.
  bool Create();
  // Decodes the current entry; dictionarySize is a power of two.
  void Run(uint32_t filterHeaderFlag, bool solid, uint32_t dictionarySize);

 private:
  Unpacker& unpacker_;
};

}  // namespace vzn
