// ProcedureResult: the result of one platform procedure call (the WAMP RESULT or ERROR
// of one CALL) as the session client hands it to the result dispatcher.
#pragma once

#include <cstdint>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace talkgate {

struct ProcedureResult {
  std::uint64_t request_id = 0;
  bool was_error = false;
  std::string error_uri;       // set for an error answer
  boost::json::array args;     // positional list
  boost::json::object kwargs;  // keyword dictionary
};

}  // namespace talkgate
