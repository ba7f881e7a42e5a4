#include "unpack/lz_decoder.h"

#include "unpack/unpacker.h"

namespace vzn {

// Placeholder until the decoder lands: the method is refused.
LzDecoder::LzDecoder(Unpacker& unpacker) : unpacker_(unpacker) {}
LzDecoder::~LzDecoder() = default;
bool LzDecoder::Create() { return true; }
void LzDecoder::Run(uint32_t, bool, uint32_t) { unpacker_.Fail(UNPACK_RESULT_UNKNOWN_METHOD); }

}  // namespace vzn
