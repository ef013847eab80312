/*
 * TakeTopicEvent walks the positional arguments of a topic event, skips every element that is not
 * an object, and picks a handler from the keys the object holds. Each handler turns its payload
 * into an InternalEvent and pushes it onto the queue, where the later polls pick it up. An object
 * that matches no handler is dropped without a log line, and kwargs only ever appear in the debug
 * line.
 */
#include "engine/event_intake.h"

#include <fmt/format.h>

#include "engine/json_values.h"

namespace talkgate {

namespace json = boost::json;

namespace {

void TakeDoorOpening(const json::object& payload, EventQueue& queue) {
  InternalEvent event;
  event.kind = EventKind::Event_OpenDoorStatus;
  // Door-opening payloads are queued without any log line.
  event.station = StationNumberOf(StringOrEmpty(payload, "door_dirno"));
  event.doorName = StringOrEmpty(payload, "door_name");
  event.from = StationNumberOf(StringOrEmpty(payload, "from_dirno"));
  event.fromName = StringOrEmpty(payload, "from_name");
  queue.push(std::move(event));
}

void TakeCallLeg(const json::object& payload, const TranslatorLog& log, EventQueue& queue) {
  // Every key is read, and so type-checked, before the role decides.
  const std::int32_t call_id = IntegerOrMinusOne(payload, "call_id");
  const std::string_view call_type = StringOrEmpty(payload, "call_type");
  const std::string_view channel = StringOrEmpty(payload, "channel");
  const std::string_view dirno = StringOrEmpty(payload, "dirno");
  const std::string_view from_dirno = StringOrEmpty(payload, "from_dirno");
  const std::int32_t leg_id = IntegerOrMinusOne(payload, "leg_id");
  const std::string_view leg_role = StringOrEmpty(payload, "leg_role");
  const std::int32_t priority = IntegerOrMinusOne(payload, "priority");
  const std::string_view reason = StringOrEmpty(payload, "reason");
  const std::string_view state = StringOrEmpty(payload, "state");
  const std::string_view to_dirno = StringOrEmpty(payload, "to_dirno");
  // Legs in any other role are dropped here, after all keys have been read, so nothing is logged
  // or queued for them.
  if (leg_role != "callee") return;

  log.debug([&] {
    return fmt::format(
        "Telegram Received. Call Leg State Update: \r\n"
        "  call_id: {}\r\n  call_type: {}\r\n  channel: {}\r\n  dirno: {}\r\n  from_dirno: {}\r\n"
        "  leg_id: {}\r\n  leg_role: {}\r\n  priority: {}\r\n  reason: {}\r\n  state: {}\r\n  to_dirno: {}\r\n",
        call_id, call_type, channel, dirno, from_dirno, leg_id, leg_role, priority, reason, state, to_dirno);
  });
  InternalEvent event;
  event.kind = EventKind::Event_CallLegState;
  event.callId = call_id;
  // The call type is kept as text because the call tracker compares it with "queue_call".
  event.callType = call_type;
  event.station = StationNumberOf(dirno);
  event.from = StationNumberOf(from_dirno);
  // The state text is turned into the call-state code that the call tracker switches on.
  event.callState = CallStateCodeOf(state);
  queue.push(std::move(event));
}

void TakeRegistration(const json::object& payload, const TranslatorLog& log, EventQueue& queue) {
  const std::string_view dirno = StringOrEmpty(payload, "dirno");
  const std::string_view state = StringOrEmpty(payload, "state");
  log.debug([&] {
    return fmt::format("Telegram Received. Device Registration State Update: Dir-no: {}. State: {}", dirno, state);
  });
  InternalEvent event;
  event.kind = EventKind::Event_DeviceRegisteredUpdate;
  // Only the exact text "reachable" counts as reachable; "unreachable", an empty string or any
  // other value gives false. Each payload carries a single station.
  event.stations.push_back({StationNumberOf(dirno), state == "reachable"});
  queue.push(std::move(event));
}

void TakeAudioDetection(const json::object& payload, const TranslatorLog& log, EventQueue& queue) {
  InternalEvent event;
  event.kind = EventKind::Event_AudioEventDetection;
  event.eventName = StringOrEmpty(payload, "audio_event");
  event.time = StringOrEmpty(payload, "UCT_time");
  // Audio detections write one line per field whatever the debug switch, each before that field is
  // used.
  log.always(fmt::format("UCT_time = {}", event.time));
  log.always(fmt::format("audio_event = {}", event.eventName));
  const std::string_view from_dirno = StringOrEmpty(payload, "from_dirno");
  log.always(fmt::format("from_dirno = {}", from_dirno));
  event.from = StationNumberOf(from_dirno);
  event.fromName = StringOrEmpty(payload, "from_name");
  log.always(fmt::format("from_name = {}", event.fromName));
  event.probability = StringOrEmpty(payload, "probability");
  log.always(fmt::format("probability = {}", event.probability));
  queue.push(std::move(event));
}

}  // namespace

void TakeTopicEvent(std::uint64_t subscription_id, const json::array& args, const json::object& kwargs,
                    const TranslatorLog& log, EventQueue& queue) {
  log.debug([&] {
    return fmt::format("subscribe_callback: subscription_id: {}, args_list: {}, args_dict:{}\n", subscription_id,
                       JsonTextForLog(args), JsonTextForLog(kwargs));
  });
  // Elements that are not objects, such as numbers or strings, are skipped without a log line.
  for (const json::value& element : args) {
    const json::object* payload = element.if_object();
    if (!payload) continue;
    // The order of the tests matters: a call-leg payload also has "dirno" and "state", so
    // "call_id" must be tested before the registration test. An object with "door_dirno" is always
    // treated as a door opening.
    if (payload->contains("door_dirno"))
      TakeDoorOpening(*payload, queue);
    else if (payload->contains("call_id"))
      TakeCallLeg(*payload, log, queue);
    else if (payload->contains("dirno") && payload->contains("state"))
      TakeRegistration(*payload, log, queue);
    else if (payload->contains("audio_event"))
      TakeAudioDetection(*payload, log, queue);
  }
}

}  // namespace talkgate
