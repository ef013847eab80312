// Decodes the bytes of a host event record into its named fields: the _VRTMESSAGE
// (104 bytes) or the widened message (216 bytes, whose first 52 bytes are those of the
// _VRTMESSAGE). The event data is decoded as its data type (sb_EventDataType) says:
// card number (0), status (19) and intercom (21) by member; any other type as the raw
// union bytes, named su_EventData.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host_console {

struct RecordField {
  std::string_view name;
  std::size_t offset;
  // Numbers for the integer fields; text for sc_String and hex for su_EventData.
  std::variant<std::int64_t, std::string> value;
  bool zero;  // all of the field's bytes are zero
};

// Every field in offset order, zero or not. A record of another size gives no fields.
std::vector<RecordField> decode_record(std::span<const std::uint8_t> bytes);

// The field named `name`, or 0 when the record has no such field.
std::int64_t field_number(const std::vector<RecordField>& fields, std::string_view name);

std::string hex_bytes(std::span<const std::uint8_t> bytes);

}  // namespace host_console
