#pragma once
// Instruction-set extensions that the fast paths of this layer use. Each fast
// path sits beside its portable reference and is chosen at run time.

#if defined(__x86_64__) || defined(__i386__)
#define VZN_CPU_X86 1
#else
#define VZN_CPU_X86 0
#endif

namespace vzn {

// Carry-less multiplication (PCLMULQDQ) together with SSE4.1.
bool CpuHasClmul();
// The SHA-256 instructions together with SSSE3 and SSE4.1.
bool CpuHasSha();

}  // namespace vzn
