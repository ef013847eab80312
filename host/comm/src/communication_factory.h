// CCommunicationFactory: the class factory of one host communication-object class.
// Creates plain objects (no aggregation); LockServer has nothing to keep loaded, since
// the classes live in the host program itself.
//
// Thread safety: any thread; the reference count is atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "win32/unknown.h"

namespace host_comm {

class CCommunicationFactory final : public win32::IClassFactory {
 public:
  // A new factory with one reference, owned by the caller.
  static win32::IClassFactory* Create(std::shared_ptr<std::atomic<std::size_t>> live_objects);

  win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override;
  win32::ULONG Release() override;
  win32::HRESULT CreateInstance(win32::IUnknown* outer, win32::REFIID iid, void** object) override;
  win32::HRESULT LockServer(win32::BOOL lock) override;

 private:
  explicit CCommunicationFactory(std::shared_ptr<std::atomic<std::size_t>> live_objects)
      : m_LiveObjects(std::move(live_objects)) {}
  ~CCommunicationFactory() = default;

  std::atomic<win32::ULONG> m_References{1};
  std::shared_ptr<std::atomic<std::size_t>> m_LiveObjects;
};

}  // namespace host_comm
