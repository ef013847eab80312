// LoginStandIn: the platform's HTTP login service, just enough for a translator to get
// its access token: every request on <address>:80 is answered with a fixed token.
// Port 80 needs root (or the capability to bind it); available() says whether the
// stand-in could take it.
//
// Thread safety: one serving thread of its own; construct and destroy on one thread.
#pragma once

#include <string>
#include <thread>

namespace host_console::test {

class LoginStandIn {
 public:
  explicit LoginStandIn(const std::string& address);
  LoginStandIn(const LoginStandIn&) = delete;
  LoginStandIn& operator=(const LoginStandIn&) = delete;
  ~LoginStandIn();

  bool available() const { return listener_ >= 0; }
  // Why the port could not be taken.
  const std::string& problem() const { return problem_; }

 private:
  void serve();

  int listener_ = -1;
  int stop_ = -1;
  std::string problem_;
  std::thread server_;
};

}  // namespace host_console::test
