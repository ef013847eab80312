// The COM module of the library: its lock count (live objects and LockServer locks)
// and its registration in the registry.
//
// Thread safety: the lock count is atomic; registration runs in one transaction per
// registry operation.
#pragma once

#include <atomic>
#include <filesystem>

#include "win32/types.h"

namespace talkgate {

class ComModule {
 public:
  static void Lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
  static void Unlock() { locks_.fetch_sub(1, std::memory_order_relaxed); }
  static long LockCount() { return locks_.load(std::memory_order_relaxed); }

  // The registry entries of the class and of the type library, %MODULE% = `module`.
  static win32::HRESULT Register(const std::filesystem::path& module);
  static win32::HRESULT Unregister();

 private:
  static inline std::atomic<long> locks_{0};
};

}  // namespace talkgate
