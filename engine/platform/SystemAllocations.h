// SystemAllocations.h - marks a stretch of this thread's calls into system libraries (X, the GL
// driver, the sound server's client and D-Bus) whose allocations live as long as the process: the
// leak check does not count them as ours.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

struct SystemAllocations {
#if defined(__SANITIZE_ADDRESS__)
  SystemAllocations() { __lsan_disable(); }
  ~SystemAllocations() { __lsan_enable(); }
#else
  SystemAllocations() = default;
#endif
  SystemAllocations(const SystemAllocations&) = delete;
  SystemAllocations& operator=(const SystemAllocations&) = delete;
};

}  // namespace engine
