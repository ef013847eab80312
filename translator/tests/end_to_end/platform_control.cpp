/*
 * Drives a platform simulator through its control interface. The constructor picks a loopback
 * address whose port 80 is free for the simulator's login endpoint. Get, Post and Put send control
 * requests and parse the JSON replies. ProcedureCalls reads the simulator's record of calls to one
 * procedure. AwaitProcedureCall rereads that record every 10 ms until more than `seen` calls are
 * there or the patience runs out. Publish wraps a topic and its parsed arguments into one publish
 * request.
 */
#include "end_to_end/platform_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace talkgate::test {

namespace json = boost::json;

namespace {

constexpr std::int32_t kLoginPort = 80;

// EADDRINUSE means the port is taken and returns false; any other bind failure throws.
bool PortIsFree(const std::string& address, std::int32_t port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  const int one = 1;
  ::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as the simulator binds
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
  const bool bound = ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
  // errno is saved before close, which may change it.
  const int error = errno;
  ::close(probe);
  if (!bound && error != EADDRINUSE) throw std::runtime_error("bind " + address + ": " + std::strerror(error));
  return bound;
}

}  // namespace

std::string UnusedLoopbackAddressForLogin() {
  // 127.60.0.0 to 127.99.255.255: clear of the ranges other tests of this project use.
  const auto pid = static_cast<unsigned>(::getpid());
  // The PID spreads processes over addresses. PID 0x12345 gives net 127.61.35. and a first host of
  // 1 + 0x45 % 254 = 70, that is 127.61.35.70.
  const std::string net =
      "127." + std::to_string(60 + (pid >> 16) % 40) + "." + std::to_string((pid >> 8) & 0xFF) + ".";
  // Hosts run from 1 to 254, skipping .0 and .255; each is tried once, starting from the PID's low
  // byte.
  for (unsigned attempt = 0; attempt < 254; ++attempt) {
    const std::string address = net + std::to_string(1 + ((pid & 0xFF) + attempt) % 254);
    if (PortIsFree(address, kLoginPort)) return address;
  }
  throw std::runtime_error("no loopback address with a free port 80 in " + net + "0/24");
}

PlatformControl::PlatformControl(std::vector<std::string> options)
    : simulator_(std::move(options), SimulatorEndpoint{UnusedLoopbackAddressForLogin(), kLoginPort}) {}

std::int32_t PlatformControl::primary_ip() const {
  in_addr binary{};
  ::inet_pton(AF_INET, address().c_str(), &binary);
  return static_cast<std::int32_t>(ntohl(binary.s_addr));
}

json::value PlatformControl::Get(std::string_view path) const {
  return json::parse(simulator_.Control("GET", std::string(path)));
}

json::value PlatformControl::Post(std::string_view path, std::string_view body) const {
  return json::parse(simulator_.Control("POST", std::string(path), std::string(body)));
}

json::value PlatformControl::Put(std::string_view path, std::string_view body) const {
  return json::parse(simulator_.Control("PUT", std::string(path), std::string(body)));
}

json::array PlatformControl::ProcedureCalls(std::string_view procedure) const {
  return Get("/procedure-calls?procedure=" + std::string(procedure)).as_array();
}

std::optional<json::object> PlatformControl::AwaitProcedureCall(std::string_view procedure, std::size_t seen,
                                                                std::chrono::milliseconds patience) const {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const json::array calls = ProcedureCalls(procedure);
    // Indices count from 0, so `seen` 0 returns the first call.
    if (calls.size() > seen) return calls[seen].as_object();
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void PlatformControl::Publish(std::string_view topic, std::string_view args) const {
  json::object body;
  body["topic"] = topic;
  // The arguments are parsed into JSON, so they go out as a value rather than as a quoted string.
  body["args"] = json::parse(args);
  Post("/publish", json::serialize(body));
}

}  // namespace talkgate::test
