#include "unpack/method5_decoder.h"

#include "unpack/unpacker.h"

namespace vzn {

// Placeholder until the decoder lands: the method is refused.
Method5Decoder::Method5Decoder(Unpacker& unpacker) : unpacker_(unpacker) {}
Method5Decoder::~Method5Decoder() = default;
bool Method5Decoder::Create() { return true; }
void Method5Decoder::Run() { unpacker_.Fail(UNPACK_RESULT_UNKNOWN_METHOD); }

}  // namespace vzn
