/*
 * Turns the platform's callbacks into queued internal events and works them off on the poll
 * thread. The subscribe_callback and rpc_callback entry points parse or take the payload on the
 * calling thread and hand it to TakeTopicEvent or DispatchProcedureResult, which append to
 * m_Queue. Each Poll counts down the icons, moves the link one step through kLinkSteps when the
 * step delay has run out, drains the queue into the handlers, and then refreshes the alarm
 * monitor. The link state is atomic and changed only by compare-and-exchange, so a change made by
 * another thread meanwhile wins. Both places here that lock the station and call mutexes take the
 * station mutex first.
 */
#include "engine/translation_engine.h"

#include <fmt/format.h>

#include <array>

#include <boost/json/monotonic_resource.hpp>

#include "engine/alarm_monitor.h"
#include "engine/event_intake.h"
#include "engine/guarded.h"
#include "engine/json_values.h"
#include "engine/result_dispatch.h"

namespace talkgate {

namespace json = boost::json;

namespace {

// Polls between a successful link step and the next.
constexpr std::int32_t kStepInterval = 3;

// A link step: the operation that the poll performs in state `from`, and its texts.
struct LinkStep {
  // The state in which this step runs; each state appears in `from` at most once in kLinkSteps.
  LinkState from;
  // The LinkOperations member the poll calls on m_Link; true means the step succeeded.
  bool (LinkOperations::*operation)();
  // The state set on success; on failure the state stays put and the step is retried.
  LinkState to;
  const char* succeeded;
  const char* failed;
};

// Rows follow the link sequence from SessionIsOpened to TalkgateInitCompleted.
// TalkgateInitCompleted, TalkgateDown and any state without a row perform no step.
constexpr std::array<LinkStep, 5> kLinkSteps{{
    {LinkState::SessionIsOpened, &LinkOperations::RequestDevicesRegistered, LinkState::RequestingDevicesRegistered,
     "Vrt_PollPanelForEvents. Request Devices Registered completed sucessfully.",
     "Vrt_PollPanelForEvents. Request Devices Registered failed."},
    {LinkState::RequestingDevicesRegistered, &LinkOperations::CallLegEventSubscribe,
     LinkState::SubscribingCallLegUpdate,
     "Vrt_PollPanelForEvents. Requesting Call Leg Event Subscription completed sucessfully.",
     "Vrt_PollPanelForEvents.Requesting Call Leg Event Subscription failed."},
    {LinkState::SubscribingCallLegUpdate, &LinkOperations::DeviceRegisteredUpdateEventSubscribe,
     LinkState::SubscribingOpenDoorRequestUpdate,
     "Vrt_PollPanelForEvents. Requesting Device Registered Event Subscription completed sucessfully.",
     "Vrt_PollPanelForEvents. Requesting Device Registered Event Subscription failed."},
    {LinkState::SubscribingOpenDoorRequestUpdate, &LinkOperations::OpenDoorEventSubscribe,
     LinkState::SubscribingAudioEventDetection,
     "Vrt_PollPanelForEvents. Requesting Open Door Event Subscription completed sucessfully.",
     "Vrt_PollPanelForEvents. Requesting Open Door Event Subscription failed."},
    {LinkState::SubscribingAudioEventDetection, &LinkOperations::AudioEventDetectionSubscribe,
     LinkState::TalkgateInitCompleted,
     "Vrt_PollPanelForEvents. Requesting Audio Event Detection Subscription completed sucessfully.",
     "Vrt_PollPanelForEvents. Requesting Audio Event Detection Subscription failed."},
}};

// Prefixes used when a poll or an event handler throws a std exception or anything else.
constexpr std::string_view kPollException = "Vrt_PollPanelForEvents. Exception:";
constexpr std::string_view kPollUnknownException = "Vrt_PollPanelForEvents. Exception ...";

// Room on the stack for a typical payload, so that parsing one allocates nothing.
constexpr std::size_t kParseBufferSize = 4096;

}  // namespace

TranslationEngine::TranslationEngine(HostEventSenders& senders, LinkOperations& link, const TranslatorLog& log,
                                     const AudioEventCodes& audio_codes)
    : m_Senders(senders), m_Link(link), m_Log(log), m_AudioEventCodes(audio_codes) {}

// Each part runs only if the one before did not throw. The alarm monitor is refreshed only after a
// drain that emptied the queue, so a failing event also postpones it.
void TranslationEngine::Poll() noexcept {
  bool drained = false;
  RunLoggingExceptions(m_Log, kPollException, kPollUnknownException, [&] {
    CountDownAnalyticIcons();
    if (StepIsDue()) PerformLinkStep();
    drained = DrainQueue();
  });
  if (drained) UpdateAlarmMonitor();
}

// After Advance sets the delay to 3, the next two polls lower it to 2 and 1 and the third reaches
// 0, so a step runs three polls after a success. A failed step leaves the delay at 0, so it is
// retried on every poll.
bool TranslationEngine::StepIsDue() {
  if (m_StepDelay > 0) --m_StepDelay;
  return m_StepDelay <= 0;
}

void TranslationEngine::PerformLinkStep() {
  // Read once and passed to Advance as the expected value, so a change made by another thread in
  // between is detected.
  const LinkState state = link_state();
  if (state != LinkState::TalkgateInitCompleted && state != LinkState::TalkgateDown)
    m_Log.debug([&] { return fmt::format("Vrt_PollPanelForEvents. Current State:{}", LinkStateName(state)); });
  // With every audio code zero, the audio subscription is never requested and the link goes
  // straight to TalkgateInitCompleted.
  if (state == LinkState::SubscribingAudioEventDetection && m_AudioEventCodes.all_zero()) {
    m_Log.debug("Vrt_PollPanelForEvents. Audio event detection is not enabled.");
    Advance(state, LinkState::TalkgateInitCompleted);
    return;
  }
  for (const LinkStep& step : kLinkSteps) {
    if (step.from != state) continue;
    if ((m_Link.*step.operation)()) {
      m_Log.debug(step.succeeded);
      Advance(state, step.to);
    } else {
      m_Log.debug(step.failed);
    }
    // Only the first row matching the state is tried.
    return;
  }
}

void TranslationEngine::Advance(LinkState from, LinkState to) {
  // A close or platform event on another thread that changed the state meanwhile wins.
  if (!m_LinkState.compare_exchange_strong(from, to)) return;
  m_StepDelay = kStepInterval;
  m_Log.debug([&] { return fmt::format("Vrt_PollPanelForEvents. New State:{}", LinkStateName(to)); });
}

// Returns true only once the queue is empty; false ends the poll early.
bool TranslationEngine::DrainQueue() {
  // Events that handlers queue meanwhile are handled in the same drain.
  while (InternalEvent* event = m_Queue.front()) {
    // Stays false when HandleEvent throws, because RunLoggingExceptions catches and logs the
    // exception instead of letting it through.
    bool handled = false;
    RunLoggingExceptions(m_Log, kPollException, kPollUnknownException, [&] {
      m_Log.debug(
          [&] { return fmt::format("Vrt_PollPanelForEvents loop. Event Received:{}", EventKindName(event->kind)); });
      HandleEvent(*event);
      handled = true;
    });
    if (!handled) {
      // A failing event ends the poll and is tried once more by the next; the second
      // failure drops it, so that it cannot block the queue.
      if (!m_FrontEventFailedOnce) {
        m_FrontEventFailedOnce = true;
        return false;
      }
      m_Log.always(
          fmt::format("Vrt_PollPanelForEvents. Event dropped after failing twice:{}", EventKindName(event->kind)));
    }
    // Clears the flag before popping, so the next front event gets its own retry.
    m_FrontEventFailedOnce = false;
    m_Queue.pop_front();
    // A dropped event still ends this poll, which skips the alarm refresh.
    if (!handled) return false;
  }
  return true;
}

// Only a registration update refreshes the alarm monitor as soon as it is handled; all other kinds
// wait for the refresh at the end of the drain. Unlisted kinds are consumed without effect.
void TranslationEngine::HandleEvent(const InternalEvent& event) {
  switch (event.kind) {
    case EventKind::Event_DevicesRegistered:
      HandleDevicesRegistered(event);
      break;
    case EventKind::Event_DeviceRegisteredUpdate:
      HandleSIPupdateRegistrations(event);
      UpdateAlarmMonitor();
      break;
    case EventKind::Event_CallLegState:
      HandleCallLegStateUpdate(event);
      break;
    case EventKind::Event_OpenDoorStatus:
      HandleOpenDoor(event);
      break;
    case EventKind::Event_AudioEventDetection:
      HandleAudioDetection(event);
      break;
    case EventKind::Event_ConnetPlatformIsDown:
      HandlePlatformDown();
      break;
    case EventKind::Event_ConnetPlatformIsUp:
      HandlePlatformUp();
      break;
    case EventKind::Event_Vrt_GetSystemStatus:
      HandleStatusRequest();
      break;
    default:  // no type, the acknowledgements, unknown kinds
      break;
  }
}

// Takes the station mutex, then the call mutex, the same order ClearLists uses.
void TranslationEngine::UpdateAlarmMonitor() noexcept {
  std::lock_guard station_lock(m_StationMutex);
  std::lock_guard call_lock(m_CallMutex);
  talkgate::UpdateAlarmMonitor(m_Stations, m_Calls, m_ExchangeCountdown, link_state(), m_Senders, m_Log);
}

// Empties both lists under the same lock order as UpdateAlarmMonitor.
void TranslationEngine::ClearLists() {
  std::lock_guard station_lock(m_StationMutex);
  std::lock_guard call_lock(m_CallMutex);
  m_Stations.clear();
  m_Calls.clear();
}

// Runs on the client's thread and only queues; the handlers run later, during Poll.
void TranslationEngine::subscribe_callback(std::uint64_t subscription_id, const json::array& args,
                                           const json::object& kwargs) noexcept {
  RunLoggingExceptions(m_Log, "subscribe_callback. Exception: ", "subscribe_callback. Exception ...",
                       [&] { TakeTopicEvent(subscription_id, args, kwargs, m_Log, m_Queue); });
}

void TranslationEngine::subscribe_callback_json(std::uint64_t subscription_id, std::string_view args_json) noexcept {
  RunLoggingExceptions(m_Log, "subscribe_callback. Exception: ", "subscribe_callback. Exception ...", [&] {
    // Parsing uses this stack buffer first, so args and the empty kwargs live in this storage and
    // end with the lambda; nothing queued can keep referring to them.
    std::array<unsigned char, kParseBufferSize> buffer;
    json::monotonic_resource storage(buffer.data(), buffer.size());
    const json::array args = ParseArgumentList(args_json, &storage);
    TakeTopicEvent(subscription_id, args, json::object(&storage), m_Log, m_Queue);
  });
}

void TranslationEngine::rpc_callback(std::string_view uri, const ProcedureResult& result) noexcept {
  RunLoggingExceptions(m_Log, "rpc_callback. Exception: ", "rpc_callback. Exception ...",
                       [&] { DispatchProcedureResult(uri, result, m_Log, m_Queue); });
}

void TranslationEngine::rpc_callback_json(std::string_view uri, std::string_view args_json) noexcept {
  RunLoggingExceptions(m_Log, "rpc_callback. Exception: ", "rpc_callback. Exception ...", [&] {
    // An answer given as JSON text carries only its argument list, with no request id and no error
    // URI set.
    ProcedureResult result;
    result.args = ParseArgumentList(args_json, {});
    DispatchProcedureResult(uri, result, m_Log, m_Queue);
  });
}

}  // namespace talkgate
