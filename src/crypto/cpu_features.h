#pragma once
// Instruction-set extensions that the fast paths of this layer use: asked
// once per process. Each fast path sits beside its portable reference, and
// each primitive picks its path once, at its first use.
//
// VZN_FORCE_PORTABLE=1 in the environment (read once) reports no extension,
// so that every primitive takes its portable path: the tests' switch, and a
// diagnostic. It is always safe, only slower.

#if defined(__x86_64__) || defined(__i386__)
#define VZN_CPU_X86 1
#else
#define VZN_CPU_X86 0
#endif

namespace vzn {

struct CpuFeatures {
  bool clmul;  // carry-less multiplication (PCLMULQDQ) together with SSE4.1
  bool sha;    // the SHA-256 instructions together with SSSE3 and SSE4.1
  bool aes;    // the AES instructions
};

// What the processor offers, unless forceSetting (the switch's value, or
// null when it is not set) is "1": then nothing.
CpuFeatures UsableCpuFeatures(const CpuFeatures& detected, const char* forceSetting);

bool CpuHasClmul();
bool CpuHasSha();
bool CpuHasAes();

}  // namespace vzn
