// SharedLibrary.h - a library opened at run time (dlopen) instead of at the program's start, and
// its functions looked up by name.
#pragma once

#include <dlfcn.h>

#include <string>

namespace engine {

// Opens `file` for the rest of the process (never closed: its handles and threads may outlive any
// owner). Null, with the loader's reason in `why`, when it cannot be loaded.
inline void* openLibrary(const std::string& file, std::string& why) {
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) {
    const char* text = dlerror();
    why = text ? text : "dlopen failed";
  }
  return library;
}

// Sets `out` to the function `name` of `library`; false (the first missing name kept in `why`) when
// it has none.
template <typename Function>
bool lookUp(void* library, const char* name, Function& out, std::string& why) {
  out = reinterpret_cast<Function>(dlsym(library, name));
  if (!out && why.empty()) why = std::string("it has no ") + name;
  return out != nullptr;
}

}  // namespace engine
