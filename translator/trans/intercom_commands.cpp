// The host's intercom commands, its system-status query and the poll, and the link
// operations the poll cycle asks of the platform.
#include <fmt/format.h>

#include <exception>

#include "platform/procedures.h"
#include "platform/wamp_client.h"
#include "trans/talkgate_trans.h"

namespace talkgate {

using namespace win32;

// Works only once the link state is TalkgateInitCompleted, and only when both stations are in the
// station list. Exceptions are logged and answered with E_FAIL.
HRESULT CTalkgateTrans::Vrt_PlaceIntercomCall(std::int32_t Station1, std::int32_t Station2, std::int32_t Priority) {
  try {
    m_Log.debug([&] {
      return fmt::format("CTalkgate_Trans::Vrt_PlaceIntercomCall invoked: From DirNo: {} to DirNo: {}. Prio: {}",
                         Station1, Station2, Priority);
    });
    if (m_Engine.link_state() != LinkState::TalkgateInitCompleted) {
      m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: WAMP Connection has not completed initialization.");
      return E_FAIL;
    }
    const std::string first = std::to_string(Station1);
    const std::string second = std::to_string(Station2);
    // The lists stay locked across SetupConversation, so a close cannot destroy the client while
    // the request uses it.
    return m_Engine.WithStationsAndCalls([&](StationList& stations, CallList& calls) -> HRESULT {
      if (!stations.find(Station1) || !stations.find(Station2)) return E_FAIL;
      // A listed call from Station2 to Station1 makes this an answer: host call (101, 102) with
      // call 102→101 listed sends "102","101","answer", in the listed call's order. When both
      // directions are listed, this case wins.
      const bool answer_1 = calls.find(Station2, Station1) != nullptr;
      if (answer_1) m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: This is a Call Answer #1.");
      const bool answer_2 = calls.find(Station1, Station2) != nullptr;
      if (answer_2) m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: This is a Call Answer #2.");
      bool handed_over;
      if (answer_1) {
        m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: This is a Answer Call #1");
        handed_over = SetupConversation(m_pWampClient.get(), m_Log, second, first, "answer");
      } else if (answer_2) {
        m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: This is a Answer Call #2");
        handed_over = SetupConversation(m_pWampClient.get(), m_Log, first, second, "answer");
      } else {
        m_Log.debug("CTalkgate_Trans::Vrt_PlaceIntercomCall: This is a new Call");
        // Neither direction listed: a new call from Station1 to Station2.
        handed_over = SetupConversation(m_pWampClient.get(), m_Log, first, second, "setup");
      }
      // The outcome only picks the log wording; the HRESULT depends on whether the request was
      // handed over.
      const bool answering = answer_1 || answer_2;
      if (handed_over) {
        m_Log.debug(answering ? "CTalkgate_Trans::Vrt_PlaceIntercomCall: Answer Call setup sucessfully completed"
                              : "CTalkgate_Trans::Vrt_PlaceIntercomCall: Call setup sucessfully completed");
        return S_OK;
      }
      m_Log.debug(answering ? "CTalkgate_Trans::Vrt_PlaceIntercomCall: Answer Call setup failed"
                            : "CTalkgate_Trans::Vrt_PlaceIntercomCall: Call setup failed");
      return E_FAIL;
    });
  } catch (const std::exception& error) {
    m_Log.always(fmt::format("Vrt_PlaceIntercomCall. Exception:{}", error.what()));
  } catch (...) {
    m_Log.always("Vrt_PlaceIntercomCall. Exception ...");
  }
  return E_FAIL;
}

// Needs the same completed link state as placing a call; an unknown station gives E_FAIL.
HRESULT CTalkgateTrans::Vrt_CancelIntercomCall(std::int32_t StationNum) {
  try {
    m_Log.debug([&] { return fmt::format("CTalkgate_Trans::Vrt_CancelIntercomCall invoked: Dir no: {}", StationNum); });
    if (m_Engine.link_state() != LinkState::TalkgateInitCompleted) {
      m_Log.debug("CTalkgate_Trans::Vrt_CancelIntercomCall: WAMP Connection has not completed initialization.");
      return E_FAIL;
    }
    return m_Engine.WithCalls([&](CallList& calls) -> HRESULT {
      // With several calls involving the station, only the first one found is cleared.
      const CallEntry* call = calls.first_involving(StationNum);
      if (!call) {
        m_Log.debug("Vrt_CancelIntercomCall. Call_Id NOT found.");
        return E_FAIL;
      }
      // The platform reports the outcome through call-leg events; a request that could
      // not be handed over is logged and still answered with success.
      const bool handed_over =
          ClearDownConnectionId(m_pWampClient.get(), m_Log, static_cast<std::uint32_t>(call->call_id));
      m_Log.debug(handed_over ? "CTalkgate_Trans::Vrt_CancelIntercomCall: Clear Down sucessfully completed"
                              : "CTalkgate_Trans::Vrt_CancelIntercomCall: Clear Down failed");
      return S_OK;
    });
  } catch (const std::exception& error) {
    m_Log.always(fmt::format("Vrt_CancelIntercomCall. Exception:{}", error.what()));
  } catch (...) {
    m_Log.always("Vrt_CancelIntercomCall. Exception ...");
  }
  return E_FAIL;
}

// A null pointer gets E_POINTER before anything is logged. The status is filled at once, with the
// low byte of the panel state in device 0, and a request is queued for the engine to handle on a
// later poll.
HRESULT CTalkgateTrans::Vrt_GetSystemStatus(_SYSTEM_STATUS* p_Status) {
  if (!p_Status) return E_POINTER;
  m_Log.debug("CTalkgate_Trans::Vrt_GetSystemStatus() invoked.");
  p_Status->sb_AsyncStatus = 0;
  p_Status->sb_Devices[0] = static_cast<std::uint8_t>(m_PanelState & 0xFF);
  InternalEvent request;
  request.kind = EventKind::Event_Vrt_GetSystemStatus;
  m_Engine.Push(std::move(request));
  return S_OK;
}

HRESULT CTalkgateTrans::Vrt_PollPanelForEvents() {
  // Each host poll drives the engine, which turns queued platform reports into host events; the
  // result is always S_OK.
  m_Engine.Poll();
  return S_OK;
}

// The client pointer is read under the same locks CloseLink and DestroyClient take to reset it, so
// a step never sees a client destroyed halfway through; after a close it receives null.
bool CTalkgateTrans::RunLinkStep(bool (*step)(CWampClient*, const TranslatorLog&)) {
  return m_Engine.WithStationsAndCalls([&](StationList&, CallList&) { return step(m_pWampClient.get(), m_Log); });
}
// Each of the five link operations forwards to the free function of the same name through
// RunLinkStep.
bool CTalkgateTrans::RequestDevicesRegistered() { return RunLinkStep(talkgate::RequestDevicesRegistered); }
bool CTalkgateTrans::CallLegEventSubscribe() { return RunLinkStep(talkgate::CallLegEventSubscribe); }
bool CTalkgateTrans::DeviceRegisteredUpdateEventSubscribe() {
  return RunLinkStep(talkgate::DeviceRegisteredUpdateEventSubscribe);
}
bool CTalkgateTrans::OpenDoorEventSubscribe() { return RunLinkStep(talkgate::OpenDoorEventSubscribe); }
bool CTalkgateTrans::AudioEventDetectionSubscribe() { return RunLinkStep(talkgate::AudioEventDetectionSubscribe); }

// Both callbacks arrive on the client's threads and go straight to the engine.
void CTalkgateTrans::rpc_callback(const std::string& uri, const ProcedureResult& result) {
  m_Engine.rpc_callback(uri, result);
}

void CTalkgateTrans::subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                                        const boost::json::object& kwargs) {
  m_Engine.subscribe_callback(subscription_id, args, kwargs);
}

}  // namespace talkgate
