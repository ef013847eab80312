// The values that travel through the WAMP client's interface: arguments of a call or
// publication, the answer of a timed call, and the answer to an invocation.
#pragma once

#include <cstdint>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace talkgate {

// Positional and keyword arguments; both always go on the wire, empty or not.
struct WampArgs {
  boost::json::array args;
  boost::json::object kwargs;
};

// What a timed call returns: the answer's arguments, and its error URI (empty when the
// call succeeded; "wamp.error.local_timeout" or "com.quillon.error.timeout" when no
// answer came in time).
struct WampResponse {
  WampArgs args;
  std::string errorUri;
};

// The answer to an invocation of a procedure the client provides.
struct InvocationAnswer {
  std::uint64_t requestId = 0;
  boost::json::object kwargs;
};

}  // namespace talkgate
