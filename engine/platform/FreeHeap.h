// FreeHeap.h - gives the pages of freed heap memory back to the system. The allocator keeps them
// otherwise: after a screen's pictures and the temporaries of making the next one are freed, they
// would stay resident for the rest of the process.
#pragma once

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

inline void giveFreeHeapBack() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace engine
