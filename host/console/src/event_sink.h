// CEventSink: the host's event sink, the object the console advises on the
// translator's IDistributeEvent connection point. It answers IDistributeEvent and the
// host's extended sink interface, and hands every message it is given to a handler as
// a HostEvent: alarm-monitor records with their text, display texts, and widened
// messages (the 75th entry). The other operations are not served (E_NOTIMPL).
//
// Thread safety: the translator may call the sink from any host thread (polls, the
// blocking initialisation, the close); the reference count is atomic, and the handler
// is called on the calling thread, so it must be thread-safe itself.
#pragma once

#include <atomic>
#include <functional>

#include "host_event.h"
#include "talkgate/host_event_sink_base.h"
#include "talkgate/host_interfaces.h"
#include "win32/com_ptr.h"

namespace host_console {

using HostEventHandler = std::function<void(HostEvent)>;

class CEventSink final : public talkgate::HostEventSinkBase {
 public:
  static win32::ComPtr<CEventSink> Create(HostEventHandler handler);

  win32::HRESULT QueryInterface(win32::REFIID iid, void** object) override;
  win32::ULONG AddRef() override;
  win32::ULONG Release() override;

  // What the translator calls.
  win32::HRESULT Vrt_DistributeDisplayTextMessage(talkgate::BSTR Message) override;
  win32::HRESULT Vrt_DistributeVrtMessageWithTextEx(talkgate::_VRTMESSAGE* Message, talkgate::BSTR TextInfo) override;
  win32::HRESULT Vrt_DistributeWidenedMessage(talkgate::WidenedVrtMessage* Message, talkgate::BSTR Text1,
                                              talkgate::BSTR Text2, std::int32_t Value) override;

 private:
  explicit CEventSink(HostEventHandler handler) : m_Handler(std::move(handler)) {}
  ~CEventSink() = default;

  std::atomic<win32::ULONG> m_References{1};
  HostEventHandler m_Handler;
};

}  // namespace host_console
