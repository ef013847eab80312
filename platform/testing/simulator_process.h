// SimulatorProcess: the platform simulator (simulator/bin/platform-sim.js) run as a
// child process on 127.0.0.1 (or a loopback address of the test's own) with ephemeral
// ports and a state folder of its own, for tests that need the real router, login
// service and platform model. Construction returns once the simulator has announced
// that it is ready; destruction stops it (SIGTERM, then SIGKILL) and removes its folder.
//
// Thread safety: one test thread uses it; Control and FetchToken may be called from
// any thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace talkgate::test {

// Where the router and the login service listen. The translator logs in on port 80 of
// the platform address, so tests of the whole translator give the simulator a loopback
// address of their own with the login service on port 80 (binding it needs root).
struct SimulatorEndpoint {
  std::string address = "127.0.0.1";
  std::int32_t login_port = 0;  // 0: an ephemeral port
};

class SimulatorProcess {
 public:
  // `options`: further command-line options, e.g. {"--tls", "1.2"}.
  explicit SimulatorProcess(std::vector<std::string> options = {}, SimulatorEndpoint endpoint = {});
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  const std::string& address() const { return address_; }
  std::int32_t wamp_port() const { return wamp_port_; }

  // One request to the control interface; returns the JSON reply text. Throws on a
  // transfer failure or an HTTP status other than 200.
  std::string Control(const std::string& method, const std::string& path, const std::string& body = "") const;
  // A fresh access token from the login service (user and password "viviz").
  std::string FetchToken() const;

  // Freezes and thaws the whole simulator process (SIGSTOP / SIGCONT).
  void Freeze();
  void Thaw();

 private:
  std::filesystem::path state_dir_;
  pid_t pid_ = -1;
  bool frozen_ = false;
  std::string address_;
  std::int32_t wamp_port_ = 0;
  std::string login_url_;
  std::string control_url_;
};

// A TCP port on 127.0.0.1 with nothing listening (bound, then released).
std::int32_t UnusedLoopbackPort();

}  // namespace talkgate::test
