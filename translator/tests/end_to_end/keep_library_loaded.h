// A host loads the translator library once and keeps it for the life of its process.
// Tests that load and unload it per case take one more reference, never given back, so
// that the library's process-wide objects (the debug log above all) stay reachable to
// the end of the process, as in the host, rather than being reported as leaked.
#pragma once

#include <dlfcn.h>

namespace talkgate::test {

// A process tests one library: the first path given is the one kept.
inline void KeepTranslatorLibraryLoaded(const char* path = TALKGATE_LIBRARY_PATH) {
  [[maybe_unused]] static void* const kept = ::dlopen(path, RTLD_NOW | RTLD_NODELETE);
}

}  // namespace talkgate::test
