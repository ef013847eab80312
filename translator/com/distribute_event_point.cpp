/*
 * Implements the translator's single IDistributeEvent connection point around one sink slot.
 * Advise fills the slot and, if the sink also offers IHostEventSink, passes that to the owner;
 * Unadvise empties it and clears the owner's sink; EnumConnections lists it. Every reference count
 * goes to the owner's controlling unknown.
 */
#include "com/distribute_event_point.h"

#include "com/enumerators.h"
#include "talkgate/identifiers.h"

namespace talkgate {

using namespace win32;

namespace {
// Only one sink can be advised at a time, so the cookie is always 1.
constexpr DWORD kCookie = 1;
}

HRESULT DistributeEventPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT DistributeEventPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = IID_IDistributeEvent;
  return S_OK;
}

HRESULT DistributeEventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = owner_.container;
  // The reference added here belongs to the caller.
  owner_.container->AddRef();
  return S_OK;
}

HRESULT DistributeEventPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  if (sink_) {
    *cookie = 0;
    // A second Advise is refused while a sink is held, and the caller gets cookie 0.
    return CONNECT_E_ADVISELIMIT;
  }
  sink_ = sink;
  *cookie = kCookie;
  ComPtr<IHostEventSink> host_sink;
  // A sink without IHostEventSink still stays advised; the owner simply gets no extended sink.
  if (SUCCEEDED(sink->QueryInterface(IID_IHostEventSink, host_sink.put_void()))) owner_.set_event_sink(host_sink);
  return S_OK;
}

HRESULT DistributeEventPoint::Unadvise(DWORD cookie) {
  if (cookie == kCookie && sink_) sink_ = nullptr;
  owner_.set_event_sink(nullptr);
  return S_OK;
}

HRESULT DistributeEventPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  std::vector<CONNECTDATA> data;
  if (sink_) data.push_back(CONNECTDATA{sink_, kCookie});
  *connections = NewConnectionEnumerator(std::move(data));
  return S_OK;
}

}  // namespace talkgate
