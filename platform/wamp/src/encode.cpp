// Message records to JSON arrays, element for element.
#include <boost/json/serialize.hpp>

#include "talkgate/wamp/codec.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

// Every message begins with its type code as a signed integer.
json::array Start(MessageType type) {
  json::array elements;
  elements.emplace_back(static_cast<std::int64_t>(type));
  return elements;
}

// A dictionary needs the list before it; an absent list is sent empty then.
void AppendPayload(json::array& elements, const Payload& payload) {
  if (payload.kwargs) {
    elements.emplace_back(payload.args ? *payload.args : json::array{});
    elements.emplace_back(*payload.kwargs);
  } else if (payload.args) {
    elements.emplace_back(*payload.args);
  }
}

// The fold appends the values in argument order, each converted to a json::value, so every field
// type passed here must be convertible.
template <class... Elements>
json::array Make(MessageType type, const Elements&... values) {
  json::array elements = Start(type);
  (elements.emplace_back(values), ...);
  return elements;
}

json::array ToArray(const msg::Hello& m) { return Make(m.kType, m.realm, m.details); }
json::array ToArray(const msg::Welcome& m) { return Make(m.kType, m.session, m.details); }
json::array ToArray(const msg::Abort& m) { return Make(m.kType, m.details, m.reason); }
json::array ToArray(const msg::Challenge& m) { return Make(m.kType, m.authMethod, m.extra); }
json::array ToArray(const msg::Authenticate& m) { return Make(m.kType, m.signature, m.extra); }
json::array ToArray(const msg::Goodbye& m) { return Make(m.kType, m.details, m.reason); }
json::array ToArray(const msg::Error& m) {
  // The referenced request type is written as a number in the same way Start writes the message's
  // own type.
  json::array elements = Make(m.kType, static_cast<std::int64_t>(m.requestType), m.request,
                              m.details, m.error);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Publish& m) {
  json::array elements = Make(m.kType, m.request, m.options, m.topic);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Published& m) { return Make(m.kType, m.request, m.publication); }
json::array ToArray(const msg::Subscribe& m) { return Make(m.kType, m.request, m.options, m.topic); }
json::array ToArray(const msg::Subscribed& m) { return Make(m.kType, m.request, m.subscription); }
json::array ToArray(const msg::Unsubscribe& m) { return Make(m.kType, m.request, m.subscription); }
json::array ToArray(const msg::Unsubscribed& m) { return Make(m.kType, m.request); }
json::array ToArray(const msg::Event& m) {
  json::array elements = Make(m.kType, m.subscription, m.publication, m.details);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Call& m) {
  json::array elements = Make(m.kType, m.request, m.options, m.procedure);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Result& m) {
  json::array elements = Make(m.kType, m.request, m.details);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Register& m) { return Make(m.kType, m.request, m.options, m.procedure); }
json::array ToArray(const msg::Registered& m) { return Make(m.kType, m.request, m.registration); }
json::array ToArray(const msg::Unregister& m) { return Make(m.kType, m.request, m.registration); }
json::array ToArray(const msg::Unregistered& m) { return Make(m.kType, m.request); }
json::array ToArray(const msg::Invocation& m) {
  json::array elements = Make(m.kType, m.request, m.registration, m.details);
  AppendPayload(elements, m.payload);
  return elements;
}
json::array ToArray(const msg::Yield& m) {
  json::array elements = Make(m.kType, m.request, m.options);
  AppendPayload(elements, m.payload);
  return elements;
}

}  // namespace

// The visit picks the ToArray overload for the record the variant holds; a message type without an
// overload fails to compile here.
json::array ToJson(const Message& message) {
  return std::visit([](const auto& record) { return ToArray(record); }, message);
}

// Serializes to compact JSON text with no added whitespace.
std::string Encode(const Message& message) { return json::serialize(ToJson(message)); }

}  // namespace talkgate::wamp
