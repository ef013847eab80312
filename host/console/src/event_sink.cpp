/*
 * Turns each translator call on the sink into a HostEvent: records are copied byte for byte, BSTR
 * texts become UTF-8, and the event is passed by value to the handler on the calling thread. The
 * reference count starts at 1 for the pointer Create returns. QueryInterface, AddRef and Release
 * keep that count atomically, and the last Release deletes the object.
 */
#include "event_sink.h"

#include <cstring>

#include "talkgate/identifiers.h"
#include "win32/bstr.h"
#include "win32/text.h"

namespace host_console {

using namespace win32;
using namespace talkgate;

namespace {

// The event owns a copy of the record, so it does not depend on the caller's buffer once the call
// has returned.
std::vector<std::uint8_t> bytes_of(const void* record, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::memcpy(bytes.data(), record, size);
  return bytes;
}

std::string utf8_of(BSTR text) { return utf16_to_utf8(bstr_view(text)); }

}  // namespace

ComPtr<CEventSink> CEventSink::Create(HostEventHandler handler) {
  return ComPtr<CEventSink>::adopt(new CEventSink(std::move(handler)));
}

HRESULT CEventSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDistributeEvent && iid != IID_IHostEventSink) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IHostEventSink*>(this);
  AddRef();
  return S_OK;
}

ULONG CEventSink::AddRef() { return ++m_References; }

ULONG CEventSink::Release() {
  const ULONG left = --m_References;
  // The local left is returned, not the member, because the object is already deleted when the
  // count reaches zero.
  if (left == 0) delete this;
  return left;
}

// No exception may reach the translator: a handler that throws fails the call.
HRESULT CEventSink::Vrt_DistributeDisplayTextMessage(BSTR Message) try {
  HostEvent event;
  event.channel = HostEventChannel::DisplayText;
  event.text = utf8_of(Message);
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

HRESULT CEventSink::Vrt_DistributeVrtMessageWithTextEx(_VRTMESSAGE* Message, BSTR TextInfo) try {
  if (!Message) return E_POINTER;
  HostEvent event;
  event.channel = HostEventChannel::AlarmMonitor;
  event.record = bytes_of(Message, sizeof *Message);
  event.text = utf8_of(TextInfo);
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

HRESULT CEventSink::Vrt_DistributeWidenedMessage(WidenedVrtMessage* Message, BSTR Text1, BSTR Text2,
                                                 std::int32_t Value) try {
  if (!Message) return E_POINTER;
  HostEvent event;
  event.channel = HostEventChannel::Widened;
  event.record = bytes_of(Message, sizeof *Message);
  event.text = utf8_of(Text1);
  event.second_text = utf8_of(Text2);
  event.value = Value;
  m_Handler(std::move(event));
  return S_OK;
} catch (...) {
  return E_FAIL;
}

}  // namespace host_console
