/*
 * Decodes a raw host event record from layout tables. kHeaderFields describes the shared header,
 * and a second table, chosen by sb_EventDataType and the record's size, describes the event data.
 * decode_record accepts exactly two sizes and reads every header field, then every event-data
 * field, through read_field, so the result follows the tables' order. Each field becomes a number,
 * ISO-8859-1 text turned into UTF-8, or lowercase hex, marked when all its bytes are zero;
 * field_number picks numbers out of that list by name.
 */
#include "record_fields.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "talkgate/host_records.h"
#include "win32/text.h"

namespace host_console {

using talkgate::_DATA_CNA;
using talkgate::_DATA_INTERCOM;
using talkgate::_DATA_STATUSREQUEST;
using talkgate::_VRTMESSAGE;
using talkgate::WidenedVrtMessage;

namespace {

// Signed and Unsigned choose sign extension in read_number; Text stops at the first zero byte; Hex
// spells out every byte.
enum class FieldKind { Unsigned, Signed, Text, Hex };

struct FieldLayout {
  std::string_view name;
  std::size_t offset;
  std::size_t size;
  FieldKind kind;
};

template <class T>
constexpr FieldKind number_kind() {
  return std::is_signed_v<T> ? FieldKind::Signed : FieldKind::Unsigned;
}

// Name, offset and size come from the _VRTMESSAGE member itself, and the kind from the member's
// type, so the table follows the struct's layout.
#define TALKGATE_RECORD_FIELD(member)                                                  \
  FieldLayout {                                                                          \
    #member, offsetof(_VRTMESSAGE, member), sizeof(_VRTMESSAGE::member),               \
        number_kind<decltype(_VRTMESSAGE::member)>()                                   \
  }

// The fields before the event data, shared by the record and the widened message.
constexpr FieldLayout kHeaderFields[] = {
    TALKGATE_RECORD_FIELD(sl_Size),
    TALKGATE_RECORD_FIELD(sb_MessageType),
    TALKGATE_RECORD_FIELD(sb_EventType),
    TALKGATE_RECORD_FIELD(sb_AssociatedText),
    TALKGATE_RECORD_FIELD(sb_TotalNumberOfTextMessagesToFollow),
    TALKGATE_RECORD_FIELD(sl_SerialNumber),
    TALKGATE_RECORD_FIELD(sl_Time),
    TALKGATE_RECORD_FIELD(sl_InitiatingEventID),
    TALKGATE_RECORD_FIELD(sl_EventParamValue),
    TALKGATE_RECORD_FIELD(sl_TransmitterID),
    TALKGATE_RECORD_FIELD(sl_TransmitterInputID),
    TALKGATE_RECORD_FIELD(sl_SegmentID),
    TALKGATE_RECORD_FIELD(ss_AccessPanelID),
    TALKGATE_RECORD_FIELD(sb_DeviceID),
    TALKGATE_RECORD_FIELD(sb_InputDevID),
    TALKGATE_RECORD_FIELD(sb_EventID),
    TALKGATE_RECORD_FIELD(sb_IV),
    TALKGATE_RECORD_FIELD(sb_InputArg),
    TALKGATE_RECORD_FIELD(sb_InternalLUN),
    TALKGATE_RECORD_FIELD(sb_InternalZoneID),
    TALKGATE_RECORD_FIELD(sb_InternalDeviceID),
    TALKGATE_RECORD_FIELD(sb_EventDataType),
    TALKGATE_RECORD_FIELD(sb_EventParam),
    TALKGATE_RECORD_FIELD(sb_DeviceType),
};

#undef TALKGATE_RECORD_FIELD

constexpr std::size_t kEventData = offsetof(_VRTMESSAGE, su_EventData);
// The header tables are reused for the widened message, so its event data must begin where the
// record's does.
static_assert(kEventData == offsetof(WidenedVrtMessage, event_data));

constexpr std::uint8_t kDataCardNumber = 0;
constexpr std::uint8_t kDataStatus = talkgate::host_codes::kDataStatus;
constexpr std::uint8_t kDataIntercom = talkgate::host_codes::kDataIntercom;

// Offsets in the event-data tables count from the start of the whole record, so each union
// member's offset is added to kEventData.
constexpr FieldLayout kCardNumberFields[] = {
    {"sl_CardNumber", kEventData + offsetof(_DATA_CNA, sl_CardNumber), 8, FieldKind::Signed},
};

constexpr FieldLayout kIntercomFields[] = {
    {"sl_IntercomData", kEventData + offsetof(_DATA_INTERCOM, sl_IntercomData), 4, FieldKind::Unsigned},
    {"sl_LineNumber", kEventData + offsetof(_DATA_INTERCOM, sl_LineNumber), 4, FieldKind::Unsigned},
};

constexpr FieldLayout kRecordStatusFields[] = {
    {"sl_StatusType", kEventData + offsetof(_DATA_STATUSREQUEST, sl_StatusType), 4, FieldKind::Unsigned},
    {"sl_Status", kEventData + offsetof(_DATA_STATUSREQUEST, sl_Status), 4, FieldKind::Unsigned},
    {"sc_String", kEventData + offsetof(_DATA_STATUSREQUEST, sc_String), 32, FieldKind::Text},
};

// The widened message lays the status out anew; at 60 the status stays from the copy
// of the record, and 68 is left zero.
constexpr FieldLayout kWidenedStatusFields[] = {
    {"sl_StatusType", 56, 4, FieldKind::Unsigned},
    {"sl_StatusCopy", 60, 4, FieldKind::Unsigned},
    {"sl_Status", 64, 4, FieldKind::Unsigned},
    {"sc_String", 72, 32, FieldKind::Text},
};

constexpr FieldLayout kRecordEventData[] = {{"su_EventData", kEventData, 48, FieldKind::Hex}};
constexpr FieldLayout kWidenedEventData[] = {{"su_EventData", kEventData, 160, FieldKind::Hex}};

// Card number and intercom use the same offsets in both sizes. Any other data type shows the whole
// union as hex: 48 bytes in the record, 160 in the widened message.
std::span<const FieldLayout> event_data_fields(std::uint8_t data_type, bool widened) {
  switch (data_type) {
    case kDataCardNumber: return kCardNumberFields;
    case kDataIntercom: return kIntercomFields;
    case kDataStatus: return widened ? std::span<const FieldLayout>(kWidenedStatusFields) : kRecordStatusFields;
    default: return widened ? std::span<const FieldLayout>(kWidenedEventData) : kRecordEventData;
  }
}

// Copies the field in host byte order through memcpy, which needs no alignment, and sign-extends
// only Signed fields. A one-byte 0xFF gives -1 as Signed and 255 as Unsigned.
std::int64_t read_number(std::span<const std::uint8_t> bytes, const FieldLayout& layout) {
  const std::uint8_t* at = bytes.data() + layout.offset;
  switch (layout.size) {
    case 1: return layout.kind == FieldKind::Signed ? std::int64_t{static_cast<std::int8_t>(*at)} : std::int64_t{*at};
    case 2: {
      std::uint16_t raw;
      std::memcpy(&raw, at, 2);
      return layout.kind == FieldKind::Signed ? std::int64_t{static_cast<std::int16_t>(raw)} : std::int64_t{raw};
    }
    case 4: {
      std::uint32_t raw;
      std::memcpy(&raw, at, 4);
      return layout.kind == FieldKind::Signed ? std::int64_t{static_cast<std::int32_t>(raw)} : std::int64_t{raw};
    }
    // Eight-byte fields, such as sl_CardNumber, are read as signed whatever their kind.
    default: {
      std::int64_t raw;
      std::memcpy(&raw, at, 8);
      return raw;
    }
  }
}

// The 8-bit text up to its first zero byte; the host's code page is ISO-8859-1.
std::string read_text(std::span<const std::uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  const std::string ansi(bytes.begin(), end);
  return win32::utf16_to_utf8(win32::widen_ansi(ansi));
}

RecordField read_field(std::span<const std::uint8_t> bytes, const FieldLayout& layout) {
  const auto field_bytes = bytes.subspan(layout.offset, layout.size);
  // The zero test looks at the raw bytes, so an empty text field and a number 0 are both marked.
  const bool zero = std::all_of(field_bytes.begin(), field_bytes.end(), [](std::uint8_t byte) { return byte == 0; });
  switch (layout.kind) {
    case FieldKind::Text: return {layout.name, layout.offset, read_text(field_bytes), zero};
    case FieldKind::Hex: return {layout.name, layout.offset, hex_bytes(field_bytes), zero};
    // read_number gets the whole record and offsets into it itself; here field_bytes only serves
    // the zero test.
    default: return {layout.name, layout.offset, read_number(bytes, layout), zero};
  }
}

}  // namespace

std::vector<RecordField> decode_record(std::span<const std::uint8_t> bytes) {
  // The size alone tells the two layouts apart. Any other length, empty included, gives an empty
  // list before any byte is read, which keeps every table offset inside the span.
  const bool widened = bytes.size() == sizeof(WidenedVrtMessage);
  if (!widened && bytes.size() != sizeof(_VRTMESSAGE)) return {};
  std::vector<RecordField> fields;
  for (const auto& layout : kHeaderFields) fields.push_back(read_field(bytes, layout));
  // The data type byte lies in the header both layouts share, so it is read at the record's
  // offset.
  const auto data_type = bytes[offsetof(_VRTMESSAGE, sb_EventDataType)];
  for (const auto& layout : event_data_fields(data_type, widened)) fields.push_back(read_field(bytes, layout));
  return fields;
}

// Returns the first field of that name that holds a number, passing over text and hex fields. A
// missing field gives 0, the same as a field whose value is 0.
std::int64_t field_number(const std::vector<RecordField>& fields, std::string_view name) {
  for (const auto& field : fields)
    if (field.name == name)
      if (const auto* number = std::get_if<std::int64_t>(&field.value)) return *number;
  return 0;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // High nibble first, in lowercase: the byte 0x3C gives "3c".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0xF]);
  }
  return hex;
}

}  // namespace host_console
