// What a session hands its callers: answers to requests, topic events and invocations.
// Absent argument lists and dictionaries arrive empty.
#pragma once

#include <string>
#include <string_view>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "talkgate/wamp/messages.h"

namespace talkgate::wamp {

// Error URI of the answer a session makes itself for a request still open when it closes.
inline constexpr std::string_view kSessionClosedErrorUri = "wamp.error.local_session_closed";

// RESULT or ERROR of a CALL.
struct CallResult {
  Id requestId = 0;
  bool wasError = false;
  std::string errorUri;
  boost::json::array args;
  boost::json::object kwargs;
};

// SUBSCRIBED, PUBLISHED or REGISTERED (id: subscription, publication or registration),
// or the ERROR that refused the request (id 0).
struct Acknowledgement {
  Id requestId = 0;
  Id id = 0;
  bool wasError = false;
  std::string errorUri;
};

struct TopicEvent {
  Id subscriptionId = 0;
  Id publicationId = 0;
  boost::json::array args;
  boost::json::object kwargs;
  boost::json::object details;
};

// An INVOCATION of a procedure this session registered; answer it with Yield or
// YieldError, quoting requestId.
struct Invocation {
  Id requestId = 0;
  Id registrationId = 0;
  boost::json::array args;
  boost::json::object kwargs;
  boost::json::object details;
};

}  // namespace talkgate::wamp
