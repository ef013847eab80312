// The RESULT or ERROR of one procedure call, as the WAMP client hands it to its owner.
#pragma once

#include <cstdint>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace talkgate {

struct ProcedureResult {
  std::uint64_t requestId = 0;
  bool wasError = false;
  std::string errorUri;  // empty unless wasError
  boost::json::array args;
  boost::json::object kwargs;
};

}  // namespace talkgate
