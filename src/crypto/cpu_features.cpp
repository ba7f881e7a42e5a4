#include "crypto/cpu_features.h"

#if VZN_CPU_X86
#include <cpuid.h>
#endif

namespace vzn {
namespace {

struct CpuFeatures {
  bool clmul;
  bool sha;
};

#if VZN_CPU_X86
CpuFeatures DetectCpuFeatures() {
  CpuFeatures features = {false, false};
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  const bool ssse3 = (ecx & bit_SSSE3) != 0;
  features.clmul = sse41 && (ecx & bit_PCLMUL) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    features.sha = sse41 && ssse3 && (ebx & bit_SHA) != 0;
  }
  return features;
}
#else
CpuFeatures DetectCpuFeatures() { return CpuFeatures{false, false}; }
#endif

// cpuid is slow (and traps under virtual machines): ask once per process.
const CpuFeatures& Features() {
  static const CpuFeatures features = DetectCpuFeatures();
  return features;
}

}  // namespace

bool CpuHasClmul() { return Features().clmul; }
bool CpuHasSha() { return Features().sha; }

}  // namespace vzn
