// StationBoard: what the host's status tree and icon map would show, per device, as
// the status changes the translator sends describe it. Device 0 is the intercom
// exchange; device N is station N - 1.
//
// Thread safety: none; the owner serialises access.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "host_event.h"

namespace host_console {

struct DeviceState {
  std::optional<bool> line_ok;  // unset until the first line state arrives
  bool connected = false;
  bool queued = false;
  bool analytic = false;

  bool operator==(const DeviceState&) const = default;
};

struct BoardEntry {
  std::int32_t device;
  DeviceState state;
};

class StationBoard {
 public:
  // Takes the event into the board when it is a status change. Returns the device's
  // new state when the event changed it; nothing for other events and repeats (the
  // translator re-sends every line state every 100 polls).
  std::optional<BoardEntry> apply(const HostEvent& event);

  // In device order: the exchange first, then the stations by number.
  const std::map<std::int32_t, DeviceState>& devices() const { return devices_; }

 private:
  std::map<std::int32_t, DeviceState> devices_;
};

}  // namespace host_console
