// CCommunicationObject: one host communication object. Answers IUnknown, ICommunication
// and ICommunication2; deletes itself at its last Release and then lowers the shared
// count of live objects.
//
// Thread safety: the reference count is atomic; the object has no other state.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "host_comm/communication_interfaces.h"

namespace host_comm {

class CCommunicationObject final : public ICommunication, public ICommunication2 {
 public:
  // A new object with one reference, owned by the caller; counted in `live_objects`.
  static ICommunication* Create(std::shared_ptr<std::atomic<std::size_t>> live_objects);

  win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override;
  win32::ULONG Release() override;

 private:
  explicit CCommunicationObject(std::shared_ptr<std::atomic<std::size_t>> live_objects);
  ~CCommunicationObject();

  std::atomic<win32::ULONG> m_References{1};
  std::shared_ptr<std::atomic<std::size_t>> m_LiveObjects;
};

}  // namespace host_comm
