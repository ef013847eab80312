// TranslationEngine: the event translation engine of one translator object.
//
// It owns the station list, the call list and the internal event queue. Each Poll
// counts the analytics icons down, performs at most one link step (the station-list
// request, then the four topic subscriptions, three polls apart after the first on
// poll 30), drains the queue into the station registry, the call tracker and its own
// door, audio, platform and status handling, and ends with UpdateAlarmMonitor.
// Everything the host hears leaves through the senders; the platform is reached only
// through LinkOperations. The platform callbacks turn payloads into queued events.
//
// Thread safety: Poll and UpdateAlarmMonitor run on the host's poll thread, one at a
// time. Push, subscribe_callback and rpc_callback (and their JSON-text forms) may run
// on any thread: they only queue. The link state is atomic. The With* accessors and
// ClearLists take the list locks, the station list's before the call list's; the queue
// lock is innermost. Work given to With* must not call back into the engine. Poll
// calls LinkOperations without holding any list lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "common/translator_log.h"
#include "engine/audio_event_codes.h"
#include "engine/call_list.h"
#include "engine/event_queue.h"
#include "engine/internal_event.h"
#include "engine/link_operations.h"
#include "engine/procedure_result.h"
#include "engine/station_list.h"
#include "events/host_event_senders.h"

namespace talkgate {

class TranslationEngine {
 public:
  // Polls before the first link step after construction.
  static constexpr std::int32_t kFirstStepDelay = 30;

  TranslationEngine(HostEventSenders& senders, LinkOperations& link, const TranslatorLog& log,
                    const AudioEventCodes& audio_codes);
  TranslationEngine(const TranslationEngine&) = delete;
  TranslationEngine& operator=(const TranslationEngine&) = delete;

  // One Vrt_PollPanelForEvents. A failure is written to the log and ends the poll; an
  // event that fails twice is dropped.
  void Poll() noexcept;

  // Appends an internal event to the queue; the poll handles it.
  void Push(InternalEvent event) { m_Queue.push(std::move(event)); }

  LinkState link_state() const { return m_LinkState.load(); }
  void set_link_state(LinkState state) { m_LinkState.store(state); }

  // Topic events: each object of the positional list that the intake recognises
  // becomes one queued event. The JSON-text form takes the positional list as text.
  void subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                          const boost::json::object& kwargs) noexcept;
  void subscribe_callback_json(std::uint64_t subscription_id, std::string_view args_json) noexcept;

  // Procedure results by the procedure's URI. The JSON-text form takes the positional
  // list of a successful result as text.
  void rpc_callback(std::string_view uri, const ProcedureResult& result) noexcept;
  void rpc_callback_json(std::string_view uri, std::string_view args_json) noexcept;

  // Sends what the station, exchange and call countdowns make due. Poll thread.
  void UpdateAlarmMonitor() noexcept;

  // Runs `work(stations, calls)` under both list locks and returns its result.
  template <class Work>
  auto WithStationsAndCalls(Work&& work) {
    std::lock_guard station_lock(m_StationMutex);
    std::lock_guard call_lock(m_CallMutex);
    return work(m_Stations, m_Calls);
  }
  template <class Work>
  auto WithStations(Work&& work) {
    std::lock_guard lock(m_StationMutex);
    return work(m_Stations);
  }
  template <class Work>
  auto WithCalls(Work&& work) {
    std::lock_guard lock(m_CallMutex);
    return work(m_Calls);
  }
  // Empties both lists, without telling the host anything.
  void ClearLists();

 private:
  bool StepIsDue();
  void PerformLinkStep();
  void Advance(LinkState from, LinkState to);
  // Handles the queued events; false when one failed, which ends the poll.
  bool DrainQueue();
  void HandleEvent(const InternalEvent& event);
  void CountDownAnalyticIcons();

  void HandleDevicesRegistered(const InternalEvent& event);
  void HandleSIPupdateRegistrations(const InternalEvent& event);
  void HandleCallLegStateUpdate(const InternalEvent& event);
  void HandleOpenDoor(const InternalEvent& event);
  void HandleAudioDetection(const InternalEvent& event);
  void HandlePlatformUp();
  void HandlePlatformDown();
  void HandleStatusRequest();

  HostEventSenders& m_Senders;
  LinkOperations& m_Link;
  const TranslatorLog& m_Log;
  const AudioEventCodes& m_AudioEventCodes;

  // Lock order: m_StationMutex, then m_CallMutex, then the queue's own lock.
  std::mutex m_StationMutex;
  StationList m_Stations;
  std::mutex m_CallMutex;
  CallList m_Calls;
  EventQueue m_Queue;

  std::atomic<LinkState> m_LinkState{LinkState::Closed};
  // Poll thread only.
  std::int32_t m_StepDelay = kFirstStepDelay;
  std::int32_t m_ExchangeCountdown = 0;
  std::int32_t m_PlatformDownCounter = 0;
  bool m_FrontEventFailedOnce = false;
};

}  // namespace talkgate
