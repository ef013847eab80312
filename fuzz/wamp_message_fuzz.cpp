// Fuzzes the WAMP message codec with raw frame bytes, as a peer could send them. Decode
// must never throw or crash, and whatever it accepts must survive the trip back: the
// encoded text decodes to a message of the same type with the same content, so that
// what the session hands on (and logs) is what arrived.
//
// Content is compared as JSON with one allowance: Boost.JSON 1.81 reads a decimal
// number to a double that may lie one unit in the last place from the nearest one, so
// doubles are equal when they are that close.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include <boost/json/value.hpp>

#include "talkgate/wamp/codec.h"

namespace {

namespace json = boost::json;
namespace wamp = talkgate::wamp;

void require(bool condition) {
  if (!condition) std::abort();
}

bool near(double a, double b) {
  return a == b || std::abs(a - b) <= 4 * std::numeric_limits<double>::epsilon() * std::max(std::abs(a), std::abs(b));
}

bool same_json(const json::value& a, const json::value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case json::kind::double_:
      return near(a.get_double(), b.get_double());
    case json::kind::array:
      return std::ranges::equal(a.get_array(), b.get_array(), same_json);
    case json::kind::object: {
      const json::object& left = a.get_object();
      const json::object& right = b.get_object();
      return left.size() == right.size() && std::ranges::all_of(left, [&](const json::key_value_pair& member) {
               const json::value* other = right.if_contains(member.key());
               return other && same_json(member.value(), *other);
             });
    }
    default:
      return a == b;
  }
}

// Tight limits as well, so that the depth and size checks meet inputs at their edges.
constexpr wamp::DecodeLimits kTightLimits{.maxBytes = 512, .maxDepth = 4};

void check_round_trip(const wamp::Message& message) {
  const auto again = wamp::Decode(wamp::Encode(message));
  require(std::holds_alternative<wamp::Message>(again));
  const auto& decoded = std::get<wamp::Message>(again);
  require(wamp::TypeOf(decoded) == wamp::TypeOf(message));
  require(same_json(wamp::ToJson(decoded), wamp::ToJson(message)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto decoded = wamp::Decode(bytes);
  if (const auto* message = std::get_if<wamp::Message>(&decoded)) {
    check_round_trip(*message);
  } else {
    require(!std::get<wamp::DecodeError>(decoded).text.empty());
  }

  const auto tight = wamp::Decode(bytes, kTightLimits);
  // Tighter limits never accept what the defaults refuse.
  if (std::holds_alternative<wamp::Message>(tight)) {
    require(std::holds_alternative<wamp::Message>(decoded));
    require(std::get<wamp::Message>(tight) == std::get<wamp::Message>(decoded));
  }
  return 0;
}
