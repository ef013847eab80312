// DistributeEventPoint: the translator's single connection point, for IDistributeEvent.
// It has one sink slot (cookie 1). Advise stores the sink without a reference of its
// own and asks it for the host's extended event sink, which it hands to the owner; the
// owner holds that reference. Its IUnknown lifetime is the owner's.
//
// Not thread-safe: the host serialises calls on one translator object.
#pragma once

#include <functional>

#include "talkgate/host_interfaces.h"
#include "win32/com_ptr.h"
#include "win32/connection_point.h"

namespace talkgate {

class DistributeEventPoint final : public win32::IConnectionPoint {
 public:
  struct Owner {
    IUnknown* controlling_unknown;                 // lifetime of the point
    win32::IConnectionPointContainer* container;
    std::function<void(win32::ComPtr<IHostEventSink>)> set_event_sink;  // null clears
  };
  explicit DistributeEventPoint(Owner owner) : owner_(std::move(owner)) {}

  HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override { return owner_.controlling_unknown->AddRef(); }
  win32::ULONG Release() override { return owner_.controlling_unknown->Release(); }

  HRESULT GetConnectionInterface(win32::IID* iid) override;
  HRESULT GetConnectionPointContainer(win32::IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, win32::DWORD* cookie) override;
  HRESULT Unadvise(win32::DWORD cookie) override;
  HRESULT EnumConnections(win32::IEnumConnections** connections) override;

  bool has_sink() const { return sink_ != nullptr; }

 private:
  Owner owner_;
  IUnknown* sink_ = nullptr;  // the advised sink; no reference held
};

}  // namespace talkgate
