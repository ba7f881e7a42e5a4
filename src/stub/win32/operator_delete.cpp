// The deleting destructors of classes with virtual destructors name
// operator delete even where nothing is deleted. The library's own versions
// come with unwind tables that the stub, built without exceptions, never
// uses; these free the same way. Nothing in the stub calls operator new.
#include <cstddef>
#include <cstdlib>

void operator delete(void* pointer) noexcept { std::free(pointer); }

void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
