// The WAMP v2 messages the session speaks, one plain record per message type.
//
// Records hold exactly what travels in the message array, in order. Optional trailing
// arguments are std::optional: an absent list or dictionary is left out on the wire,
// never sent as null, and an explicitly empty one is kept (a dictionary forces the list
// before it). IDs are unsigned 64-bit; valid IDs lie in [1, 2^53] (kMaxId).
//
// Plain values: no thread affinity, copy and move freely.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace talkgate::wamp {

using Id = std::uint64_t;
// WAMP draws IDs from [1, 2^53] so that every peer, JavaScript included, holds them exactly.
inline constexpr Id kMaxId = 9007199254740992ULL;

enum class MessageType : std::int32_t {
  Hello = 1,
  Welcome = 2,
  Abort = 3,
  Challenge = 4,
  Authenticate = 5,
  Goodbye = 6,
  Error = 8,
  Publish = 16,
  Published = 17,
  Subscribe = 32,
  Subscribed = 33,
  Unsubscribe = 34,
  Unsubscribed = 35,
  Event = 36,
  Call = 48,
  Result = 50,
  Register = 64,
  Registered = 65,
  Unregister = 66,
  Unregistered = 67,
  Invocation = 68,
  Yield = 70,
};

// "HELLO", "CALL", ...; "UNKNOWN" for a value outside the enumeration.
std::string_view NameOf(MessageType type);

// Positional and keyword arguments of a message that may carry them.
struct Payload {
  std::optional<boost::json::array> args;
  std::optional<boost::json::object> kwargs;
  bool operator==(const Payload&) const = default;
};

namespace msg {

struct Hello {
  static constexpr MessageType kType = MessageType::Hello;
  std::string realm;
  boost::json::object details;
  bool operator==(const Hello&) const = default;
};
struct Welcome {
  static constexpr MessageType kType = MessageType::Welcome;
  Id session = 0;
  boost::json::object details;
  bool operator==(const Welcome&) const = default;
};
struct Abort {
  static constexpr MessageType kType = MessageType::Abort;
  boost::json::object details;
  std::string reason;
  bool operator==(const Abort&) const = default;
};
struct Challenge {
  static constexpr MessageType kType = MessageType::Challenge;
  std::string authMethod;
  boost::json::object extra;
  bool operator==(const Challenge&) const = default;
};
struct Authenticate {
  static constexpr MessageType kType = MessageType::Authenticate;
  std::string signature;
  boost::json::object extra;
  bool operator==(const Authenticate&) const = default;
};
struct Goodbye {
  static constexpr MessageType kType = MessageType::Goodbye;
  boost::json::object details;
  std::string reason;
  bool operator==(const Goodbye&) const = default;
};
// Answers a request of type `requestType` (SUBSCRIBE, UNSUBSCRIBE, PUBLISH, REGISTER,
// UNREGISTER, CALL or INVOCATION).
struct Error {
  static constexpr MessageType kType = MessageType::Error;
  MessageType requestType = MessageType::Call;
  Id request = 0;
  boost::json::object details;
  std::string error;
  Payload payload;
  bool operator==(const Error&) const = default;
};
struct Publish {
  static constexpr MessageType kType = MessageType::Publish;
  Id request = 0;
  boost::json::object options;
  std::string topic;
  Payload payload;
  bool operator==(const Publish&) const = default;
};
struct Published {
  static constexpr MessageType kType = MessageType::Published;
  Id request = 0;
  Id publication = 0;
  bool operator==(const Published&) const = default;
};
struct Subscribe {
  static constexpr MessageType kType = MessageType::Subscribe;
  Id request = 0;
  boost::json::object options;
  std::string topic;
  bool operator==(const Subscribe&) const = default;
};
struct Subscribed {
  static constexpr MessageType kType = MessageType::Subscribed;
  Id request = 0;
  Id subscription = 0;
  bool operator==(const Subscribed&) const = default;
};
struct Unsubscribe {
  static constexpr MessageType kType = MessageType::Unsubscribe;
  Id request = 0;
  Id subscription = 0;
  bool operator==(const Unsubscribe&) const = default;
};
struct Unsubscribed {
  static constexpr MessageType kType = MessageType::Unsubscribed;
  Id request = 0;
  bool operator==(const Unsubscribed&) const = default;
};
struct Event {
  static constexpr MessageType kType = MessageType::Event;
  Id subscription = 0;
  Id publication = 0;
  boost::json::object details;
  Payload payload;
  bool operator==(const Event&) const = default;
};
struct Call {
  static constexpr MessageType kType = MessageType::Call;
  Id request = 0;
  boost::json::object options;
  std::string procedure;
  Payload payload;
  bool operator==(const Call&) const = default;
};
struct Result {
  static constexpr MessageType kType = MessageType::Result;
  Id request = 0;
  boost::json::object details;
  Payload payload;
  bool operator==(const Result&) const = default;
};
struct Register {
  static constexpr MessageType kType = MessageType::Register;
  Id request = 0;
  boost::json::object options;
  std::string procedure;
  bool operator==(const Register&) const = default;
};
struct Registered {
  static constexpr MessageType kType = MessageType::Registered;
  Id request = 0;
  Id registration = 0;
  bool operator==(const Registered&) const = default;
};
struct Unregister {
  static constexpr MessageType kType = MessageType::Unregister;
  Id request = 0;
  Id registration = 0;
  bool operator==(const Unregister&) const = default;
};
struct Unregistered {
  static constexpr MessageType kType = MessageType::Unregistered;
  Id request = 0;
  bool operator==(const Unregistered&) const = default;
};
struct Invocation {
  static constexpr MessageType kType = MessageType::Invocation;
  Id request = 0;
  Id registration = 0;
  boost::json::object details;
  Payload payload;
  bool operator==(const Invocation&) const = default;
};
struct Yield {
  static constexpr MessageType kType = MessageType::Yield;
  Id request = 0;
  boost::json::object options;
  Payload payload;
  bool operator==(const Yield&) const = default;
};

}  // namespace msg

using Message = std::variant<msg::Hello, msg::Welcome, msg::Abort, msg::Challenge,
                             msg::Authenticate, msg::Goodbye, msg::Error, msg::Publish,
                             msg::Published, msg::Subscribe, msg::Subscribed,
                             msg::Unsubscribe, msg::Unsubscribed, msg::Event, msg::Call,
                             msg::Result, msg::Register, msg::Registered, msg::Unregister,
                             msg::Unregistered, msg::Invocation, msg::Yield>;

MessageType TypeOf(const Message& message);

}  // namespace talkgate::wamp
