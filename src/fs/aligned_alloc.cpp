// The raw block's address is kept in a whole pointer just before the aligned
// block, so that the scheme also holds where pointers are 8 bytes wide.
#include <cstdint>
#include <cstdlib>

#include "fs/file.h"

namespace vzn {

constexpr size_t kAlignment = 16;
constexpr size_t kOverhead = kAlignment + sizeof(void*);
static_assert((kAlignment & (kAlignment - 1)) == 0, "the alignment is a power of two");

void* AlignedAlloc(size_t size) {
  if (size > SIZE_MAX - kOverhead) return nullptr;
  void* raw = std::malloc(size + kOverhead);
  if (raw == nullptr) return nullptr;
  const uintptr_t aligned =
      (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + kAlignment - 1) & ~(kAlignment - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void AlignedFree(void* block) {
  if (block != nullptr) std::free(static_cast<void**>(block)[-1]);
}

}  // namespace vzn
