/*
 * Copies a _VRTMESSAGE into the wider record that the sink's 75th entry takes, then delivers it.
 * Widen zeroes the record, copies the header, rewrites the size and copies the event data; for
 * status data it lays the status fields out anew. DistributeWidened refuses a null sink, widens
 * the message, may stamp a fresh serial number and then makes the call.
 */
#include "events/widened_message.h"

#include <cstring>

namespace talkgate {

WidenedVrtMessage Widen(const _VRTMESSAGE& message) {
  WidenedVrtMessage wide;
  // Zeroing first leaves every byte that the copies below do not write at 0, byte 52 among them.
  std::memset(&wide, 0, sizeof wide);
  std::memcpy(wide.header, &message, sizeof wide.header);
  const std::uint32_t size = sizeof(WidenedVrtMessage);
  std::memcpy(wide.header, &size, sizeof size);
  std::memcpy(wide.event_data, &message.su_EventData, sizeof message.su_EventData);
  if (message.sb_EventDataType == host_codes::kDataStatus) {
    const auto& status = message.su_EventData.us_StatusRequest;
    const std::uint32_t zero = 0;
    // Offsets relative to the event data at 56: 0 type, 4 status (left from the copy),
    // 8 status, 12 zero, 16 the 32-byte text.
    std::memcpy(wide.event_data + 0, &status.sl_StatusType, 4);
    std::memcpy(wide.event_data + 8, &status.sl_Status, 4);
    std::memcpy(wide.event_data + 12, &zero, 4);
    std::memcpy(wide.event_data + 16, status.sc_String, sizeof status.sc_String);
  }
  return wide;
}

HRESULT DistributeWidened(IHostEventSink* sink, const _VRTMESSAGE& message,
                          const std::function<std::uint32_t()>& next_serial) {
  if (!sink) return win32::E_FAIL;
  WidenedVrtMessage wide = Widen(message);
  if (message.sb_MessageType == 0 && message.sl_SerialNumber == 0 && message.sb_DeviceType != 1) {
    const std::uint32_t serial = next_serial();
    // The serial number is written at sl_SerialNumber's offset within _VRTMESSAGE. This relies on
    // the header being a byte copy of the record's first bytes.
    std::memcpy(wide.header + offsetof(_VRTMESSAGE, sl_SerialNumber), &serial, sizeof serial);
  }
  return sink->Vrt_DistributeWidenedMessage(&wide, nullptr, nullptr, 0);
}

}  // namespace talkgate
