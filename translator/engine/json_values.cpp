/*
 * Reads values out of platform JSON payloads under two rules. For topic keys, an absent key or a
 * null value gives a default; for procedure-answer keys, only absence does. A value of the wrong
 * type throws JsonTypeMismatch, naming the key, the expected type and the actual kind. The file
 * also turns station-number text and call-state text into integers, parses a positional argument
 * list into a caller's storage, and serialises JSON for the log, stopping at one debug-line
 * length.
 */
#include "engine/json_values.h"

#include <fmt/format.h>

#include <array>
#include <limits>

#include <boost/json/parse.hpp>
#include <boost/json/serializer.hpp>
#include <boost/system/system_error.hpp>

#include "engine/internal_event.h"
#include "talkgate/debug_log.h"

namespace talkgate {

namespace json = boost::json;

// The actual kind is spelled by boost::json::to_string, giving for example: type mismatch: "dirno"
// is int64, expected string.
JsonTypeMismatch::JsonTypeMismatch(std::string_view what_was_read, std::string_view expected, json::kind actual)
    : std::runtime_error(fmt::format("type mismatch: {} is {}, expected {}", what_was_read,
                                     std::string_view(json::to_string(actual)), expected)) {}

namespace {

// The value of `key`, or null when the key is absent or its value is null.
const json::value* PresentValue(const json::object& payload, std::string_view key) {
  const json::value* value = payload.if_contains(key);
  // Treating null as absent here is what separates the topic-key readers from StringIfPresent,
  // where null throws.
  return value && !value->is_null() ? value : nullptr;
}

std::string Quoted(std::string_view key) { return fmt::format("\"{}\"", key); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string_view StringOrEmpty(const json::object& payload, std::string_view key) {
  const json::value* value = PresentValue(payload, key);
  if (!value) return {};
  if (!value->is_string()) throw JsonTypeMismatch(Quoted(key), "string", value->kind());
  return value->get_string();
}

std::int32_t IntegerOrMinusOne(const json::object& payload, std::string_view key) {
  const json::value* value = PresentValue(payload, key);
  if (!value) return -1;
  // Going through uint32 keeps the low 32 bits: 4294967297 gives 1, and 4294967295 gives -1, the
  // same as an absent key. A double such as 5.0 is neither kind and throws.
  if (value->is_int64()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->get_int64()));
  if (value->is_uint64()) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value->get_uint64()));
  throw JsonTypeMismatch(Quoted(key), "integer", value->kind());
}

std::optional<std::string_view> StringIfPresent(const json::object& item, std::string_view key) {
  // This reads if_contains directly rather than PresentValue, so a null value reaches the string
  // test and throws.
  const json::value* value = item.if_contains(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw JsonTypeMismatch(Quoted(key), "string", value->kind());
  return std::string_view(value->get_string());
}

const json::object& ObjectOf(const json::value& value, std::string_view what) {
  if (!value.is_object()) throw JsonTypeMismatch(what, "object", value.kind());
  return value.get_object();
}

std::int32_t StationNumberOf(std::string_view text) {
  // Worked cases: " 42abc" gives 42, "abc" gives 0, and "" gives 0.
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  // Only one sign is taken, so "+-5" stops at the '-' and gives 0.
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Accumulated as a magnitude; past the 32-bit range it stays clamped, however long the text.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    magnitude = std::min(magnitude * 10 + (text[at] - '0'), kLimit);
  // The magnitude is at most 2147483648, so its negation fits exactly: "-99999999999" gives
  // -2147483648.
  if (negative) return static_cast<std::int32_t>(-magnitude);
  // A positive number is capped one lower: "99999999999" gives 2147483647.
  return static_cast<std::int32_t>(std::min(magnitude, kLimit - 1));
}

std::int32_t CallStateCodeOf(std::string_view text) {
  struct Named {
    std::string_view text;
    std::int32_t code;
  };
  static constexpr std::array<Named, 6> kStates{{
      {"idle", call_state::kIdle},
      {"init", call_state::kInit},
      {"ringing", call_state::kRinging},
      {"in_call", call_state::kInCall},
      {"queued", call_state::kQueued},
      {"ended", call_state::kEnded},
  }};
  // Exact comparison over six entries, so "Ringing" or " idle" give kUndefined.
  for (const auto& state : kStates)
    if (text == state.text) return state.code;
  return call_state::kUndefined;
}

json::array ParseArgumentList(std::string_view text, json::storage_ptr storage) {
  boost::system::error_code error;
  json::value value = json::parse(text, error, std::move(storage));
  // Malformed text throws system_error carrying the parser's error code; the array check runs only
  // on text that parsed.
  if (error) throw boost::system::system_error(error);
  if (!value.is_array()) throw JsonTypeMismatch("the positional argument list", "array", value.kind());
  // The array is moved out, so its elements stay in the caller's storage.
  return std::move(value.get_array());
}

namespace {

template <class Json>
std::string FirstPartOf(const Json& value) {
  json::serializer serializer;
  serializer.reset(&value);
  // The stack buffer holds one log line; read fills at most that many characters and returns what
  // it wrote, so the rest of the value is never serialised.
  std::array<char, DebugLog::kLineLimit> text;
  return std::string(serializer.read(text.data(), text.size()));
}

}  // namespace

std::string JsonTextForLog(const json::array& value) { return FirstPartOf(value); }
std::string JsonTextForLog(const json::object& value) { return FirstPartOf(value); }

}  // namespace talkgate
