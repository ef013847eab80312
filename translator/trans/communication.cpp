// Bringing the platform link up and down: communication object, InitCommunication,
// the re-initialisation after the platform stayed down, and the close operations.
#include <fmt/format.h>

#include "platform/procedures.h"
#include "platform/token_login.h"
#include "platform/wamp_client.h"
#include "platform/wamp_log.h"
#include "talkgate/identifiers.h"
#include "trans/talkgate_trans.h"
#include "win32/com.h"
#include "win32/text.h"

namespace talkgate {

using namespace win32;

namespace {

// The communication type that means LAN; any other value makes Vrt_CreateCommunicationObject
// create the serial object and StartPlatformLink refuse to start.
constexpr std::int32_t kLan = 1;
constexpr std::int32_t kDefaultPort = 8086;

std::string DottedAddress(std::int32_t primary_ip) {
  const auto ip = static_cast<std::uint32_t>(primary_ip);
  return fmt::format("{}.{}.{}.{}", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

}  // namespace

// Releases any earlier communication object before creating the new one; on failure the host's
// event sink, if any, shows the panel and the HRESULT in hex, and E_FAIL is returned whatever the
// creation returned.
HRESULT CTalkgateTrans::Vrt_CreateCommunicationObject() {
  m_Log.debug("CTalkgate_Trans::Vrt_CreateCommunicationObject()");
  std::int32_t type = 0;
  Vrt_GetCommunicationType(&type);
  const bool lan = type == kLan;
  m_pCommObject.reset();
  const HRESULT hr = CoCreateInstance(lan ? CLSID_LanCommunication : CLSID_SerialCommunication, nullptr, CLSCTX_ALL,
                                      IID_ICommunication, m_pCommObject.put_void());
  if (SUCCEEDED(hr)) {
    if (lan) m_Log.debug("CTalkgate_Trans::Vrt_CreateCommunicationObject(): LAN Created sucessfully");
    return S_OK;
  }
  if (lan) m_Log.debug("CTalkgate_Trans::Vrt_CreateCommunicationObject(): Creating LAN failed.");
  if (IHostEventSink* sink = EventSink()) {
    const Bstr text(widen_ansi(fmt::format("Failed creating Communication Object for panel {} (0x{:X})", m_PanelId,
                                           static_cast<std::uint32_t>(hr))));
    sink->Vrt_DistributeDisplayTextMessage(text.get());
  }
  return E_FAIL;
}

std::int32_t CTalkgateTrans::InitCommunication() {
  m_Log.debug("CTalkgate_Trans::InitCommunication() invoked");
  // The panel state is set to 1 even when the call is discarded.
  m_PanelState = 1;
  // Only a Closed link is started, so a repeated init never creates a second client; it returns 0
  // instead.
  if (m_Engine.link_state() != LinkState::Closed) {
    m_Log.debug("CTalkgate_Trans::InitCommunication() already executed - Discard");
    return 0;
  }
  const std::int32_t result = StartPlatformLink("InitCommunication") ? 1 : 0;
  m_Log.debug([&] { return fmt::format("TalkgateTrans:InitCommunication returns {}", result); });
  return result;
}

void CTalkgateTrans::ReInitWampCommunication() {
  m_Log.debug("CTalkgate_Trans::ReInitWampCommunication() invoked");
  m_PanelState = 1;
  // The result is not used; a failure leaves the link as it was.
  StartPlatformLink("ReInitWampCommunication");
}

bool CTalkgateTrans::StartPlatformLink(const char* operation) {
  std::int32_t type = 0;
  Vrt_GetCommunicationType(&type);
  m_Log.debug([&] { return fmt::format("Using LAN = {}", type); });
  if (type != kLan) {
    m_Log.debug([&] { return fmt::format("CTalkgate_Trans::{}. Not using LAN.", operation); });
    return false;
  }
  // No communication object counts as one that refuses the interface.
  if (!m_pCommObject || FAILED(m_pCommObject->QueryInterface(IID_ICommunication2, m_pCommObject2.put_void()))) {
    m_Log.debug([&] { return fmt::format("CTalkgate_Trans::{}. Query Interface failed", operation); });
    return false;
  }
  m_Log.debug("Query Interface succeeded");

  std::int32_t primary_ip = 0;
  Vrt_GetPrimaryIP(&primary_ip);
  m_Settings.host = DottedAddress(primary_ip);
  // A port of 0 from Vrt_SetPlatformPort becomes 8086.
  std::int32_t port = m_Port;
  if (port == 0) {
    port = kDefaultPort;
    m_Log.debug([&] { return fmt::format("TalkgateTrans: Illegal port: 0. Set to default {}", kDefaultPort); });
  }
  m_Settings.port = port;
  // The TLS file paths are emptied on every start, so no earlier key, certificate or CA path
  // carries over.
  m_Settings.tls.keyFile.clear();
  m_Settings.tls.certFile.clear();
  m_Settings.tls.caFile.clear();
  m_Settings.user = m_UserName;
  m_Settings.password = m_Password;
  m_Log.debug([&] { return fmt::format("Connect Server IP-Address:{}. Port:{}", m_Settings.host, port); });

  std::string token;
  // Cleared first so that a stop from an earlier close does not end this login at once; a
  // Vrt_CloseCommunication on another thread sets it again and ends the loop, which otherwise
  // retries until a token arrives, pausing after each failure.
  m_bStopRequested.clear();
  LoginPacer pacer(m_bStopRequested);
  while (!m_bStopRequested.stop_requested()) {
    token.clear();
    if (RequestAccessToken(m_Settings.host, m_UserName, m_Password, token, m_Log) == 0) {
      m_Log.debug("Access Token successfully retrieved.");
      break;
    }
    m_Log.debug([&] { return fmt::format("CTalkgate_Trans::{}. RequestAccessToken() failed.", operation); });
    pacer.pause_after_failure();
  }
  // A stop before a token arrived leaves the ticket unset and no client created.
  if (m_bStopRequested.stop_requested()) return false;
  m_Settings.ticket = token;

  WampLog::init(spdlog::level::trace, "WAMP-Client", "C:\\ProgramData\\Vrt\\logs\\WampClient.log");
  // The old client is destroyed before the new one is created.
  DestroyClient();
  auto client = CWampClient::create(m_Settings, m_IoContext, *this);
  // A close that arrived while the client started wins: the new client goes again.
  const bool installed = m_Engine.WithStationsAndCalls([&](StationList&, CallList&) {
    if (m_bStopRequested.stop_requested()) return false;
    m_pWampClient = std::move(client);
    // Leaving Closed is what makes a later InitCommunication discard itself.
    m_Engine.set_link_state(LinkState::SessionIsOpened);
    return true;
  });
  if (!installed) return false;
  m_Log.debug([&] { return fmt::format("CTalkgate_Trans::{}. WAMP Client successfully created.", operation); });
  return true;
}

void CTalkgateTrans::DestroyClient() {
  m_Engine.WithStationsAndCalls([&](StationList&, CallList&) { m_pWampClient.reset(); });
}

void CTalkgateTrans::CloseLink(const char* operation) {
  m_Engine.WithStationsAndCalls([&](StationList& stations, CallList& calls) {
    stations.clear();
    calls.clear();
    m_Log.debug([&] { return fmt::format("CTalkgate_Trans::{}(). Lists Cleared.", operation); });
    // The state goes back to Closed only when a client existed; with none it stays as it was.
    if (m_pWampClient) {
      m_Engine.set_link_state(LinkState::Closed);
      m_pWampClient.reset();
    }
  });
}

void CTalkgateTrans::CloseWampCommunication() {
  m_Log.debug("CTalkgate_Trans::CloseWampCommunication() invoked.");
  CloseLink("CloseWampCommunication");
}

HRESULT CTalkgateTrans::Vrt_CloseCommunication() {
  m_Log.debug("CTalkgate_Trans::Vrt_CloseCommunication() invoked.");
  // Requested first, so a login loop retrying on another thread ends before the link is torn down
  // and the template's close step runs.
  m_bStopRequested.request_stop();
  CloseLink("Vrt_CloseCommunication");
  CloseCommunicationStep();
  m_Log.debug("CTalkgate_Trans::Vrt_CloseCommunication(): CloseCommunication() success.");
  return S_OK;
}

}  // namespace talkgate
