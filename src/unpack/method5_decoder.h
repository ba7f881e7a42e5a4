#pragma once
// The decoder of method 5: 8-bit or 16-bit PCM samples in one or two
// channels between two runs of bytes stored as they are.
#include <cstdint>

namespace vzn {

class Unpacker;

class Method5Decoder {
 public:
  explicit Method5Decoder(Unpacker& unpacker);
  ~Method5Decoder();
  Method5Decoder(const Method5Decoder&) = delete;
  Method5Decoder& operator=(const Method5Decoder&) = delete;

  // Allocates the buffers and tables; false when memory is short.
  bool Create();
  // Decodes the current entry.
  void Run();

 private:
  Unpacker& unpacker_;
};

}  // namespace vzn
