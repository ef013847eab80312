// PlatformControl: the platform simulator for one end-to-end test, on a loopback
// address of the test's own with its login service on port 80, where the translator
// logs in, and the control requests the tests make of it (JSON in, JSON out).
//
// Binding port 80 needs root; the constructor throws when the simulator cannot start.
// Not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json.hpp>

#include "testing/simulator_process.h"

namespace talkgate::test {

class PlatformControl {
 public:
  // `options`: further simulator options, e.g. {"--login-user", "operator"}.
  explicit PlatformControl(std::vector<std::string> options = {});

  const std::string& address() const { return simulator_.address(); }
  // The address as the host configures it (IComConfig's primary IP).
  std::int32_t primary_ip() const;
  std::int32_t wamp_port() const { return simulator_.wamp_port(); }

  boost::json::value Get(std::string_view path) const;
  boost::json::value Post(std::string_view path, std::string_view body = "{}") const;
  boost::json::value Put(std::string_view path, std::string_view body) const;

  // Procedure calls of `procedure` the platform has received, oldest first.
  boost::json::array ProcedureCalls(std::string_view procedure) const;
  // Waits for the call of `procedure` that follows the `seen` ones received before.
  std::optional<boost::json::object> AwaitProcedureCall(std::string_view procedure, std::size_t seen,
                                                        std::chrono::milliseconds patience) const;
  // Publishes `args` (a JSON array) on `topic` from the platform's own session.
  void Publish(std::string_view topic, std::string_view args) const;

 private:
  SimulatorProcess simulator_;
};

// A loopback address whose port 80 is free, derived from the process ID so that tests
// running side by side pick different ones.
std::string UnusedLoopbackAddressForLogin();

}  // namespace talkgate::test
