// Counts of this process's threads and open descriptors, for tests that check a
// lifetime leaves nothing behind. Take the baseline after a first warm-up cycle:
// sanitizer runtimes and TLS libraries start helper threads and open files once.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace talkgate::test {

inline std::size_t CountEntries(const char* folder) {
  std::size_t count = 0;
  if (DIR* dir = ::opendir(folder)) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

inline std::size_t ThreadCount() { return CountEntries("/proc/self/task"); }
inline std::size_t DescriptorCount() { return CountEntries("/proc/self/fd"); }

}  // namespace talkgate::test
