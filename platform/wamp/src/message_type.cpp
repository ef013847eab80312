/*
 * Maps message types to their upper-case protocol names, which the decoder puts into its error
 * texts and the session into violation details. TypeOf reads the type of a message variant from
 * the kType constant of the record it holds.
 */
#include "talkgate/wamp/messages.h"

namespace talkgate::wamp {

std::string_view NameOf(MessageType type) {
  switch (type) {
    case MessageType::Hello: return "HELLO";
    case MessageType::Welcome: return "WELCOME";
    case MessageType::Abort: return "ABORT";
    case MessageType::Challenge: return "CHALLENGE";
    case MessageType::Authenticate: return "AUTHENTICATE";
    case MessageType::Goodbye: return "GOODBYE";
    case MessageType::Error: return "ERROR";
    case MessageType::Publish: return "PUBLISH";
    case MessageType::Published: return "PUBLISHED";
    case MessageType::Subscribe: return "SUBSCRIBE";
    case MessageType::Subscribed: return "SUBSCRIBED";
    case MessageType::Unsubscribe: return "UNSUBSCRIBE";
    case MessageType::Unsubscribed: return "UNSUBSCRIBED";
    case MessageType::Event: return "EVENT";
    case MessageType::Call: return "CALL";
    case MessageType::Result: return "RESULT";
    case MessageType::Register: return "REGISTER";
    case MessageType::Registered: return "REGISTERED";
    case MessageType::Unregister: return "UNREGISTER";
    case MessageType::Unregistered: return "UNREGISTERED";
    case MessageType::Invocation: return "INVOCATION";
    case MessageType::Yield: return "YIELD";
  }
  // Reached only by an enum value outside the listed cases, such as an integer cast to MessageType
  // unchecked.
  return "UNKNOWN";
}

MessageType TypeOf(const Message& message) {
  return std::visit([](const auto& record) { return std::decay_t<decltype(record)>::kType; },
                    message);
}

}  // namespace talkgate::wamp
