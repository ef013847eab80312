#include "station_board.h"

#include "event_formatter.h"
#include "record_fields.h"
#include "talkgate/host_records.h"

namespace host_console {

namespace codes = talkgate::host_codes;

std::optional<BoardEntry> StationBoard::apply(const HostEvent& event) {
  if (kind_of(event) != EventKind::Status) return std::nullopt;
  const auto fields = decode_record(event.record);
  const auto device = static_cast<std::int32_t>(field_number(fields, "sb_DeviceID"));
  const auto status = field_number(fields, "sl_Status");

  const auto known = devices_.find(device);
  DeviceState next = known == devices_.end() ? DeviceState{} : known->second;
  switch (field_number(fields, "sl_StatusType")) {
    case codes::kStatusLine: next.line_ok = status == 1; break;
    // The translator passes these states through unchanged: any non-zero value is set.
    case codes::kStatusConnected: next.connected = status != 0; break;
    case codes::kStatusQueued: next.queued = status != 0; break;
    case codes::kStatusAnalytic: next.analytic = status != 0; break;
    default: return std::nullopt;  // a state the board has no place for
  }
  // A device's first status is a change even when it keeps the defaults: it is new on the board.
  if (known != devices_.end() && known->second == next) return std::nullopt;
  devices_[device] = next;
  return BoardEntry{device, next};
}

}  // namespace host_console
