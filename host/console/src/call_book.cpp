/*
 * Keeps the book of calls in progress from intercom alarm events. apply filters each event, turns
 * its device and intercom data into a caller/called pair of station numbers, and inserts, updates
 * or erases that pair's entry according to the event ID.
 */
#include "call_book.h"

#include <optional>

#include "event_formatter.h"
#include "record_fields.h"
#include "talkgate/host_records.h"

namespace host_console {

namespace codes = talkgate::host_codes;

namespace {

// The intercom events of the call notifications.
constexpr std::int64_t kRinging = 2;
constexpr std::int64_t kDisconnected = 4;
constexpr std::int64_t kEstablished = 15;
constexpr std::int64_t kQueued = 19;
constexpr std::int64_t kRemovedFromQueue = 21;

std::optional<CallState> entered_state(std::int64_t event_id) {
  switch (event_id) {
    case kRinging: return CallState::Ringing;
    case kEstablished: return CallState::Established;
    case kQueued: return CallState::Queued;
    default: return std::nullopt;
  }
}

}  // namespace

std::string_view call_state_name(CallState state) {
  switch (state) {
    case CallState::Ringing: return "ringing";
    case CallState::Established: return "established";
    case CallState::Queued: return "queued";
  }
  return "";
}

// Only alarm-channel events with the intercom event type and intercom data are considered; every
// other event leaves the book alone.
bool CallBook::apply(const HostEvent& event) {
  if (kind_of(event) != EventKind::Alarm) return false;
  const auto fields = decode_record(event.record);
  if (field_number(fields, "sb_EventType") != codes::kIntercomEvent ||
      field_number(fields, "sb_EventDataType") != codes::kDataIntercom)
    return false;
  const auto event_id = field_number(fields, "sb_EventID");
  const Parties parties{static_cast<std::int32_t>(field_number(fields, "sb_DeviceID") - 1),
                        static_cast<std::int32_t>(field_number(fields, "sl_IntercomData") - 1)};

  // Returns true only when the pair had an entry; a disconnect for an unknown call changes
  // nothing.
  if (event_id == kDisconnected || event_id == kRemovedFromQueue) return calls_.erase(parties) != 0;
  const auto state = entered_state(event_id);
  if (!state) return false;
  const auto known = calls_.find(parties);
  // A repeated event in the same state is not a change, and since keeps the time the state was
  // first reached.
  if (known != calls_.end() && known->second.state == *state) return false;
  calls_[parties] = KnownCall{*state, event.received};
  return true;
}

}  // namespace host_console
