/*
 * Wraps one translator COM object. The constructor creates it and requires ITranslate and
 * IComConfig, while IComConfig2 and IIntercom are optional. It then advises the event sink on the
 * IDistributeEvent connection point and keeps the cookie for the destructor. Only construction and
 * configure() turn failures into ComError; the other calls hand back the translator's HRESULT.
 */
#include "translator_session.h"

#include "hresult_text.h"
#include "talkgate/identifiers.h"
#include "win32/com.h"

namespace host_console {

using namespace win32;
using namespace talkgate;

namespace {

constexpr std::int32_t kCommunicationLan = 1;

// Turns a failed HRESULT into a ComError naming the step, so setup stops at the first refusal.
void check(HRESULT hr, const char* step) {
  if (FAILED(hr)) throw ComError(step, hr);
}

}  // namespace

ComError::ComError(std::string step, HRESULT hr)
    : std::runtime_error(step + " failed with " + describe_hresult(hr)), step_(std::move(step)), result_(hr) {}

TranslatorSession::TranslatorSession(const CLSID& clsid, IUnknown* sink) {
  check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITranslate, translate_.put_void()),
        "CoCreateInstance");
  check(translate_->QueryInterface(IID_IComConfig, config_.put_void()), "QueryInterface(IComConfig)");
  // The optional interfaces are left null when absent, and each call that needs them checks first.
  config2_ = translate_.query<IComConfig2>(IID_IComConfig2);
  intercom_ = translate_.query<IIntercom>(IID_IIntercom);

  ComPtr<IConnectionPointContainer> container;
  check(translate_->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
        "QueryInterface(IConnectionPointContainer)");
  check(container->FindConnectionPoint(IID_IDistributeEvent, events_.put()), "FindConnectionPoint(IDistributeEvent)");
  check(events_->Advise(sink, &cookie_), "Advise");
}

TranslatorSession::~TranslatorSession() {
  // If Advise fails, the constructor throws and no destructor runs, so cookie_ here always comes
  // from a successful Advise.
  events_->Unadvise(cookie_);
  // The members release the connection point first and the object's own interfaces last.
}

void TranslatorSession::configure(std::int32_t panel_id, std::uint32_t platform_address,
                                  std::optional<std::int32_t> port) {
  check(translate_->Vrt_SetPanelID(panel_id), "Vrt_SetPanelID");
  check(translate_->Vrt_SetCommunicationType(kCommunicationLan), "Vrt_SetCommunicationType");
  // The address is passed as its 32 bits reinterpreted as a signed value.
  check(config_->Vrt_SetPrimaryIP(static_cast<std::int32_t>(platform_address)), "Vrt_SetPrimaryIP");
  if (!port) return;
  // A missing IComConfig2 matters only when a port is requested, and it is then reported as
  // E_NOINTERFACE.
  if (!config2_) throw ComError("QueryInterface(IComConfig2) for the port", E_NOINTERFACE);
  check(config2_->Vrt_SetPlatformPort(*port), "Vrt_SetPlatformPort");
}

HRESULT TranslatorSession::create_communication_object() { return translate_->Vrt_CreateCommunicationObject(); }

HRESULT TranslatorSession::init_communication() { return translate_->Vrt_InitCommunication(); }

HRESULT TranslatorSession::poll() { return translate_->Vrt_PollPanelForEvents(); }

HRESULT TranslatorSession::close() { return translate_->Vrt_CloseCommunication(); }

HRESULT TranslatorSession::place_call(std::int32_t from, std::int32_t to, std::int32_t priority) {
  return intercom_ ? intercom_->Vrt_PlaceIntercomCall(from, to, priority) : E_NOINTERFACE;
}

HRESULT TranslatorSession::cancel_call(std::int32_t station) {
  return intercom_ ? intercom_->Vrt_CancelIntercomCall(station) : E_NOINTERFACE;
}

HRESULT TranslatorSession::system_status(_SYSTEM_STATUS& status) { return translate_->Vrt_GetSystemStatus(&status); }

}  // namespace host_console
