/*
 * Runs the platform simulator under Node as a child process, waits for it to print a ready line,
 * and reads the simulator's address, router port and service URLs from that line's JSON. The
 * constructor creates a temporary state folder and spawns the child with standard output on a pipe
 * and standard error in simulator.log. If the ready line is late or malformed, it kills and reaps
 * the child. Control and FetchToken each make one libcurl request to the URLs learned at startup.
 * Freeze and Thaw stop and resume the child, and the destructor resumes a frozen child before
 * terminating it.
 */
#include "testing/simulator_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <boost/json.hpp>
#include <curl/curl.h>

extern char** environ;

namespace talkgate::test {

namespace {

// The simulator announces readiness with one line: this prefix followed by a JSON object.
constexpr const char* kReadyPrefix = "TALKGATE-SIM READY ";
constexpr auto kStartLimit = std::chrono::seconds(30);

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// This is the libcurl write callback. Returning the full byte count tells libcurl the chunk was
// taken; any other count would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* text) {
  static_cast<std::string*>(text)->append(data, size * count);
  return size * count;
}

// One HTTP exchange; throws unless it ends with status 200.
std::string Exchange(const std::string& method, const std::string& url, const std::string& body,
                     const std::string& user_password = "") {
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) throw std::runtime_error("curl_easy_init");
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, "Content-Type: application/json"));
  std::string reply;
  curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  // Every method except GET carries `body`, and CUSTOMREQUEST keeps the method name.
  if (method != "GET") curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());
  if (!user_password.empty()) curl_easy_setopt(handle.get(), CURLOPT_USERPWD, user_password.c_str());
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, static_cast<void*>(&reply));
  curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT, 20L);
  // This stops libcurl from using signals for its timeout, since Control may be called from any
  // thread.
  curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
  // "*" bypasses any proxy set in the environment, so loopback requests go direct.
  curl_easy_setopt(handle.get(), CURLOPT_NOPROXY, "*");
  const CURLcode result = curl_easy_perform(handle.get());
  long status = 0;
  // Status stays 0 when no response arrived, and the error text then reports status 0.
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK || status != 200)
    throw std::runtime_error(method + " " + url + " failed: " + curl_easy_strerror(result) + ", status " +
                             std::to_string(status) + ", " + reply);
  return reply;
}

// Reads the child's standard output until the ready line; returns its JSON.
std::string AwaitReadyLine(int output) {
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  std::string text;
  for (;;) {
    // Whole buffered lines are used before anything more is read. Lines without the prefix are
    // dropped.
    const auto newline = text.find('\n');
    if (newline != std::string::npos) {
      const std::string line = text.substr(0, newline);
      text.erase(0, newline + 1);
      if (line.starts_with(kReadyPrefix)) return line.substr(std::string(kReadyPrefix).size());
      continue;
    }
    // The poll waits only for the time left until the deadline, so a stream of partial lines
    // cannot stretch the 30-second limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{output, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("simulator not ready in time");
    char chunk[1024];
    const ssize_t received = ::read(output, chunk, sizeof chunk);
    // Zero is end of file. The parent closed its write end after spawning, so the child closing
    // its output or exiting ends the read.
    if (received <= 0) throw std::runtime_error("simulator ended before it was ready");
    text.append(chunk, static_cast<std::size_t>(received));
  }
}

}  // namespace

SimulatorProcess::SimulatorProcess(std::vector<std::string> options, SimulatorEndpoint endpoint) {
  // mkdtemp replaces the trailing XXXXXX in place, so `pattern` becomes the created folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "talkgate-platform-sim-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  state_dir_ = pattern;

  // Port 0 lets the simulator pick ephemeral ports, which it reports back in the ready line.
  std::vector<std::string> arguments = {TALKGATE_NODE_EXECUTABLE,
                                        std::string(TALKGATE_SIMULATOR_DIR) + "/bin/platform-sim.js",
                                        "--address",
                                        endpoint.address,
                                        "--wamp-port",
                                        "0",
                                        "--login-port",
                                        std::to_string(endpoint.login_port),
                                        "--control-port",
                                        "0",
                                        "--state-dir",
                                        state_dir_.string()};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The argv pointers point into `arguments`, which must stay unchanged until posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int output[2];
  // O_CLOEXEC keeps the pipe out of other children. The dup2 action gives this child its own copy
  // as stdout, without the flag.
  if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  const std::string log_file = (state_dir_ / "simulator.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    ::close(output[0]);
    throw std::runtime_error("cannot start the simulator");
  }
  // Any failure after the spawn (timeout, bad JSON or a missing key) kills and reaps the child
  // before rethrowing.
  try {
    const boost::json::object ready = boost::json::parse(AwaitReadyLine(output[0])).as_object();
    ::close(output[0]);
    address_ = std::string(ready.at("address").as_string());
    wamp_port_ = static_cast<std::int32_t>(ready.at("wamp_port").to_number<std::int64_t>());
    login_url_ = std::string(ready.at("login_url").as_string());
    control_url_ = std::string(ready.at("control_url").as_string());
  } catch (...) {
    ::close(output[0]);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    throw;
  }
}

SimulatorProcess::~SimulatorProcess() {
  // A stopped process does not act on SIGTERM until it is continued.
  if (frozen_) ::kill(pid_, SIGCONT);
  ::kill(pid_, SIGTERM);
  int status = 0;
  // The loop polls every 50 ms without blocking and sends SIGKILL on the hundredth poll. It ends
  // only when waitpid reaps the child or fails.
  for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
    if (waited == 100) ::kill(pid_, SIGKILL);  // after about five seconds
    ::usleep(50'000);
  }
  // Removal errors are ignored so the destructor cannot throw.
  std::error_code ignored;
  std::filesystem::remove_all(state_dir_, ignored);
}

std::string SimulatorProcess::Control(const std::string& method, const std::string& path,
                                      const std::string& body) const {
  // A leading slash on `path` is dropped before it is appended. For example, with a control URL
  // ending in "/", the path "/state" becomes that URL plus "state".
  return Exchange(method, control_url_ + (path.starts_with('/') ? path.substr(1) : path), body);
}

std::string SimulatorProcess::FetchToken() const {
  // The reply must hold an access_token string; otherwise boost::json throws.
  const auto reply = boost::json::parse(Exchange("POST", login_url_, "{ }", "viviz:viviz")).as_object();
  return std::string(reply.at("access_token").as_string());
}

void SimulatorProcess::Freeze() {
  ::kill(pid_, SIGSTOP);
  // The flag tells the destructor to send SIGCONT first.
  frozen_ = true;
}

void SimulatorProcess::Thaw() {
  ::kill(pid_, SIGCONT);
  frozen_ = false;
}

std::int32_t UnusedLoopbackPort() {
  // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. Once the
  // socket is closed, another process may take the port before the caller does.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof local;
  if (probe < 0 || ::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    throw std::runtime_error("no free port");
  ::close(probe);
  return ntohs(local.sin_port);
}

}  // namespace talkgate::test
