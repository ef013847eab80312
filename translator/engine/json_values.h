// Reading platform payloads: the rules for absent, null and mistyped keys, station
// numbers in decimal text, call-state texts, and JSON text for log lines.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <boost/json/array.hpp>
#include <boost/json/kind.hpp>
#include <boost/json/object.hpp>
#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

namespace talkgate {

// A payload value of another JSON type than the one expected; the text names what was
// read, the expected and the actual type.
class JsonTypeMismatch : public std::runtime_error {
 public:
  JsonTypeMismatch(std::string_view what_was_read, std::string_view expected, boost::json::kind actual);
};

// Topic payload keys: an absent key or a null value gives the default (empty text, -1);
// an integer is cut to its low 32 bits; any other type throws JsonTypeMismatch.
std::string_view StringOrEmpty(const boost::json::object& payload, std::string_view key);
std::int32_t IntegerOrMinusOne(const boost::json::object& payload, std::string_view key);

// Procedure-answer keys: an absent key gives nothing; any value but a string, null
// included, throws JsonTypeMismatch.
std::optional<std::string_view> StringIfPresent(const boost::json::object& item, std::string_view key);

// `value` as an object, or JsonTypeMismatch naming `what`.
const boost::json::object& ObjectOf(const boost::json::value& value, std::string_view what);

// The leading decimal number of `text`, as the platform's strtol reads it with a 32-bit
// long: leading white space and one sign allowed, reading stops at the first
// non-digit, no digits gives 0, and a number beyond 32 bits gives the nearest limit.
std::int32_t StationNumberOf(std::string_view text);

// The call-state code of a call leg's "state" text: exact, case-sensitive; 0 when unknown.
std::int32_t CallStateCodeOf(std::string_view text);

// `text` parsed as a JSON array (a positional argument list), its values allocated
// from `storage`. Throws boost::system::system_error on malformed text and
// JsonTypeMismatch when the text holds another value.
boost::json::array ParseArgumentList(std::string_view text, boost::json::storage_ptr storage);

// `value` as JSON text, cut where a debug-log line is cut anyway, so that a huge
// payload costs no more than one line to log.
std::string JsonTextForLog(const boost::json::array& value);
std::string JsonTextForLog(const boost::json::object& value);

}  // namespace talkgate
