#pragma once
// The AES-instruction path of DecryptPacked, for x86 processors that have it.
#include <cstdint>

#include "crypto/aes.h"
#include "crypto/cpu_features.h"

namespace vzn {

#if VZN_CPU_X86
// Same result as AesDecryptBlock on each block. The context must hold a valid
// decryption schedule; call only when CpuHasAes().
void AesNiDecryptBlocks(uint8_t* bytes, uint32_t blocks, const AesDecryptContext& context);
#endif

}  // namespace vzn
