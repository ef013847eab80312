// Raw frame bytes to message records. Every check names the message and the element
// that failed, so that a log line tells what the peer got wrong.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

#include "talkgate/wamp/codec.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

// Thrown inside the decoder only; Decode turns it into a DecodeError.
struct Malformed {
  // Becomes the text of the DecodeError that Decode returns.
  std::string text;
};

// Allowed element counts for one message type, the type code itself counted.
struct Shape {
  MessageType type;
  std::size_t minElements;
  std::size_t maxElements;
};

// Element counts, message type included; the optional ones are trailing payloads.
constexpr std::array kShapes{
    Shape{MessageType::Hello, 3, 3},        Shape{MessageType::Welcome, 3, 3},
    Shape{MessageType::Abort, 3, 3},        Shape{MessageType::Challenge, 3, 3},
    Shape{MessageType::Authenticate, 3, 3}, Shape{MessageType::Goodbye, 3, 3},
    Shape{MessageType::Error, 5, 7},        Shape{MessageType::Publish, 4, 6},
    Shape{MessageType::Published, 3, 3},    Shape{MessageType::Subscribe, 4, 4},
    Shape{MessageType::Subscribed, 3, 3},   Shape{MessageType::Unsubscribe, 3, 3},
    Shape{MessageType::Unsubscribed, 2, 2}, Shape{MessageType::Event, 4, 6},
    Shape{MessageType::Call, 4, 6},         Shape{MessageType::Result, 3, 5},
    Shape{MessageType::Register, 4, 4},     Shape{MessageType::Registered, 3, 3},
    Shape{MessageType::Unregister, 3, 3},   Shape{MessageType::Unregistered, 2, 2},
    Shape{MessageType::Invocation, 4, 6},   Shape{MessageType::Yield, 3, 5},
};

// Only codes that parse as int64 can match; a negative number or one above the int64 range gets
// "unknown message type", while 1.0, a string or null gets the "must be an integer" text.
const Shape& ShapeOf(const json::value& code) {
  if (code.is_int64()) {
    for (const Shape& shape : kShapes) {
      if (static_cast<std::int64_t>(shape.type) == code.get_int64()) return shape;
    }
  }
  if (code.is_int64() || code.is_uint64()) {
    throw Malformed{"unknown message type " + json::serialize(code)};
  }
  throw Malformed{"the message type must be an integer, not " + json::serialize(code)};
}

// The types an ERROR may refer to; INVOCATION is among them because a callee answers a failed
// invocation with ERROR.
bool IsRequestType(MessageType type) {
  switch (type) {
    case MessageType::Subscribe:
    case MessageType::Unsubscribe:
    case MessageType::Publish:
    case MessageType::Register:
    case MessageType::Unregister:
    case MessageType::Call:
    case MessageType::Invocation:
      return true;
    default:
      return false;
  }
}

// Walks the elements after the message type, in order.
class Elements {
 public:
  // Checks the count before any element is read, so the readers below may step through the
  // mandatory elements unchecked; a CALL of 3 elements fails as "CALL: 3 elements, expected 4 to
  // 6".
  Elements(const json::array& elements, const Shape& shape)
      : elements_(elements), type_(shape.type) {
    if (elements.size() < shape.minElements || elements.size() > shape.maxElements) {
      std::string expected = std::to_string(shape.minElements);
      if (shape.maxElements != shape.minElements) {
        expected += " to " + std::to_string(shape.maxElements);
      }
      throw Malformed{std::string(NameOf(type_)) + ": " + std::to_string(elements.size()) +
                      " elements, expected " + expected};
    }
  }

  // Zero, negatives and integers above the limit fail with the range text; doubles, strings and
  // the rest fail with "an integer ID". Fail does not return, so no return is needed after it.
  Id NextId(std::string_view what) {
    const json::value& value = Next();
    if (value.is_int64() && value.get_int64() >= 1 &&
        static_cast<std::uint64_t>(value.get_int64()) <= kMaxId) {
      return static_cast<Id>(value.get_int64());
    }
    if (value.is_uint64() && value.get_uint64() <= kMaxId) return value.get_uint64();
    if (value.is_int64() || value.is_uint64()) Fail(what, "an ID in [1, 2^53]", value);
    Fail(what, "an integer ID", value);
  }

  // Comparing the cast value back with the integer rejects a number that the cast to MessageType
  // would change, so only an exact request-type code passes.
  MessageType NextRequestType(std::string_view what) {
    const json::value& value = Next();
    if (value.is_int64()) {
      const auto type = static_cast<MessageType>(value.get_int64());
      if (IsRequestType(type) && static_cast<std::int64_t>(type) == value.get_int64()) return type;
    }
    Fail(what, "the type of a request message", value);
  }

  // Returns a copy, so the record stays valid after the parsed document is gone.
  json::object NextDict(std::string_view what) {
    const json::value& value = Next();
    if (!value.is_object()) Fail(what, "a dictionary", value);
    return value.get_object();
  }

  std::string NextString(std::string_view what) {
    const json::value& value = Next();
    if (!value.is_string()) Fail(what, "a string", value);
    return std::string(value.get_string());
  }

  // Non-empty and free of whitespace, the loosest URI rule that WAMP allows.
  std::string NextUri(std::string_view what) {
    // Rejects empty strings and strings holding space, tab, CR or LF; nothing else about the URI
    // is checked.
    const json::value& value = Next();
    if (!value.is_string() || value.get_string().empty() ||
        value.get_string().find_first_of(" \t\r\n") != json::string::npos) {
      Fail(what, "a URI", value);
    }
    return std::string(value.get_string());
  }

  // Payloads are positional: the first trailing element is always the argument list and the second
  // the keyword dictionary. The shape's maximum leaves room for at most these two, so a CALL of 6
  // elements reads its list at index 4 and its dictionary at index 5.
  Payload RemainingPayload() {
    Payload payload;
    if (position_ < elements_.size()) {
      const json::value& args = Next();
      if (!args.is_array()) Fail("arguments", "a list", args);
      payload.args = args.get_array();
    }
    if (position_ < elements_.size()) {
      const json::value& kwargs = Next();
      if (!kwargs.is_object()) Fail("keyword arguments", "a dictionary", kwargs);
      payload.kwargs = kwargs.get_object();
    }
    return payload;
  }

 private:
  // Does no bounds check: the constructor's count check, together with each reader in Read taking
  // no more mandatory elements than minElements - 1, keeps the index in range.
  const json::value& Next() { return elements_[position_++]; }

  // position_ - 1 is the index of the element just read, with the type code as element 0; long
  // values are cut to 40 characters plus "..." to keep the message to one log line.
  [[noreturn]] void Fail(std::string_view what, std::string_view wanted,
                         const json::value& found) const {
    std::string shown = json::serialize(found);
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    throw Malformed{std::string(NameOf(type_)) + ": element " + std::to_string(position_ - 1) +
                    " (" + std::string(what) + ") must be " + std::string(wanted) + ", not " +
                    shown};
  }

  const json::array& elements_;
  MessageType type_;
  // Starts at 1 because ShapeOf has already consumed the type code.
  std::size_t position_ = 1;
};

// A number beyond the range of a double reads as an infinity, which Boost.JSON would
// write back as "Infinity", not JSON; no peer means it (JavaScript writes null there).
// Recursion is bounded by the parser's depth limit.
bool AllNumbersFinite(const json::value& value) {
  // Integers of either sign pass; only a double that overflowed to an infinity fails.
  switch (value.kind()) {
    case json::kind::double_:
      return std::isfinite(value.get_double());
    case json::kind::array:
      return std::ranges::all_of(value.get_array(), AllNumbersFinite);
    case json::kind::object:
      return std::ranges::all_of(value.get_object(),
                                 [](const json::key_value_pair& member) { return AllNumbersFinite(member.value()); });
    default:
      return true;
  }
}

// Each Next call advances the cursor, so the readers must run in wire order; reading into a named
// local before building the record keeps that order explicit.
Message Read(const Shape& shape, Elements e) {
  switch (shape.type) {
    case MessageType::Hello: {
      auto realm = e.NextUri("realm");
      return msg::Hello{std::move(realm), e.NextDict("details")};
    }
    case MessageType::Welcome: {
      const Id session = e.NextId("session");
      return msg::Welcome{session, e.NextDict("details")};
    }
    case MessageType::Abort: {
      auto details = e.NextDict("details");
      return msg::Abort{std::move(details), e.NextUri("reason")};
    }
    case MessageType::Challenge: {
      auto method = e.NextString("auth method");
      return msg::Challenge{std::move(method), e.NextDict("extra")};
    }
    case MessageType::Authenticate: {
      auto signature = e.NextString("signature");
      return msg::Authenticate{std::move(signature), e.NextDict("extra")};
    }
    case MessageType::Goodbye: {
      auto details = e.NextDict("details");
      return msg::Goodbye{std::move(details), e.NextUri("reason")};
    }
    case MessageType::Error: {
      msg::Error m;
      m.requestType = e.NextRequestType("request type");
      m.request = e.NextId("request");
      m.details = e.NextDict("details");
      m.error = e.NextUri("error");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Publish: {
      msg::Publish m;
      m.request = e.NextId("request");
      m.options = e.NextDict("options");
      m.topic = e.NextUri("topic");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Published: {
      const Id request = e.NextId("request");
      return msg::Published{request, e.NextId("publication")};
    }
    case MessageType::Subscribe: {
      msg::Subscribe m;
      m.request = e.NextId("request");
      m.options = e.NextDict("options");
      m.topic = e.NextUri("topic");
      return m;
    }
    case MessageType::Subscribed: {
      const Id request = e.NextId("request");
      return msg::Subscribed{request, e.NextId("subscription")};
    }
    case MessageType::Unsubscribe: {
      const Id request = e.NextId("request");
      return msg::Unsubscribe{request, e.NextId("subscription")};
    }
    case MessageType::Unsubscribed:
      return msg::Unsubscribed{e.NextId("request")};
    case MessageType::Event: {
      msg::Event m;
      m.subscription = e.NextId("subscription");
      m.publication = e.NextId("publication");
      m.details = e.NextDict("details");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Call: {
      msg::Call m;
      m.request = e.NextId("request");
      m.options = e.NextDict("options");
      m.procedure = e.NextUri("procedure");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Result: {
      msg::Result m;
      m.request = e.NextId("request");
      m.details = e.NextDict("details");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Register: {
      msg::Register m;
      m.request = e.NextId("request");
      m.options = e.NextDict("options");
      m.procedure = e.NextUri("procedure");
      return m;
    }
    case MessageType::Registered: {
      const Id request = e.NextId("request");
      return msg::Registered{request, e.NextId("registration")};
    }
    case MessageType::Unregister: {
      const Id request = e.NextId("request");
      return msg::Unregister{request, e.NextId("registration")};
    }
    case MessageType::Unregistered:
      return msg::Unregistered{e.NextId("request")};
    case MessageType::Invocation: {
      msg::Invocation m;
      m.request = e.NextId("request");
      m.registration = e.NextId("registration");
      m.details = e.NextDict("details");
      m.payload = e.RemainingPayload();
      return m;
    }
    case MessageType::Yield: {
      msg::Yield m;
      m.request = e.NextId("request");
      m.options = e.NextDict("options");
      m.payload = e.RemainingPayload();
      return m;
    }
  }
  // kShapes lists only types that have a case above, so this is reached only if the table and the
  // switch fall out of step.
  throw Malformed{"unknown message type"};
}

// The cheapest checks come first: the byte limit before parsing, then the parser's own depth
// limit, then the value checks on the parsed document.
Message DecodeOrThrow(std::string_view bytes, const DecodeLimits& limits) {
  if (bytes.size() > limits.maxBytes) {
    throw Malformed{"message of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                    std::to_string(limits.maxBytes)};
  }
  json::parse_options options;
  options.max_depth = limits.maxDepth;
  boost::system::error_code error;
  const json::value document = json::parse(bytes, error, json::storage_ptr(), options);
  // Checked apart from other parse errors so that the message names the configured depth.
  if (error == json::error::too_deep) {
    throw Malformed{"JSON nested deeper than " + std::to_string(limits.maxDepth) + " levels"};
  }
  if (error) throw Malformed{"not JSON: " + error.message()};
  // A number such as 1e400 parses to infinity; this check runs on the whole document before its
  // shape is looked at.
  if (!AllNumbersFinite(document)) throw Malformed{"a JSON number beyond the range of a double"};
  if (!document.is_array()) throw Malformed{"not a JSON array"};
  const json::array& elements = document.get_array();
  if (elements.empty()) throw Malformed{"empty array"};
  // The first element is the type code, and its shape bounds the remaining count.
  const Shape& shape = ShapeOf(elements.front());
  return Read(shape, Elements(elements, shape));
}

}  // namespace

// Never throws: Malformed keeps its own text, and std::bad_alloc is caught ahead of std::exception
// because it derives from it.
DecodeResult Decode(std::string_view bytes, const DecodeLimits& limits) noexcept {
  try {
    return DecodeOrThrow(bytes, limits);
  } catch (const Malformed& malformed) {
    return DecodeError{malformed.text};
  } catch (const std::bad_alloc&) {
    return DecodeError{"out of memory while decoding"};
  } catch (const std::exception& other) {
    return DecodeError{std::string("undecodable: ") + other.what()};
  }
}

}  // namespace talkgate::wamp
