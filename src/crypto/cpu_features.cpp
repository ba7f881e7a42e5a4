/*
 * Reports which instruction-set extensions may be used, combining what cpuid says with an
 * environment switch. The three queries read one cached result, so their answers cannot change
 * while the process runs.
 */
#include "crypto/cpu_features.h"

#include <cstdlib>
#include <cstring>

#if VZN_CPU_X86
#include <cpuid.h>
#endif

namespace vzn {
namespace {

#if VZN_CPU_X86
CpuFeatures DetectCpuFeatures() {
  CpuFeatures features = {false, false, false};
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return features;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  const bool ssse3 = (ecx & bit_SSSE3) != 0;
  features.clmul = sse41 && (ecx & bit_PCLMUL) != 0;
  features.aes = (ecx & bit_AES) != 0;
  // This query overwrites ecx, which is why the SSE bits were taken from leaf 1 beforehand. If
  // leaf 7 is unsupported, sha stays false.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    features.sha = sse41 && ssse3 && (ebx & bit_SHA) != 0;
  }
  return features;
}
#else
CpuFeatures DetectCpuFeatures() { return CpuFeatures{false, false, false}; }
#endif

// cpuid is slow (and traps under virtual machines): ask once per process.
const CpuFeatures& Features() {
  static const CpuFeatures features = UsableCpuFeatures(DetectCpuFeatures(), std::getenv("VZN_FORCE_PORTABLE"));
  return features;
}

}  // namespace

CpuFeatures UsableCpuFeatures(const CpuFeatures& detected, const char* forceSetting) {
  // Only the exact string "1" counts; "0", "true" or an empty value leaves the detected set
  // unchanged.
  if (forceSetting != nullptr && std::strcmp(forceSetting, "1") == 0) return CpuFeatures{false, false, false};
  return detected;
}

bool CpuHasClmul() { return Features().clmul; }
bool CpuHasSha() { return Features().sha; }
bool CpuHasAes() { return Features().aes; }

}  // namespace vzn
