/*
 * Starts and stops PostgreSQL test servers by running the cluster script through /bin/sh, and
 * picks loopback ports. The constructor makes a folder under /tmp and runs the script's "start"
 * with the folder, port, database and this process's id. On a nonzero status it runs "stop" before
 * throwing. The destructor runs "stop" on the same folder. FreeLoopbackPort lets the kernel pick
 * the port.
 */
#include "hostdb/testing/postgres_cluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace hostdb::testing {
namespace {

// Runs the cluster script and returns its exit status.
int RunClusterScript(std::vector<std::string> arguments) {
  // /bin/sh becomes argv[0] and the script path its first argument, followed by the caller's
  // arguments.
  arguments.insert(arguments.begin(), {"/bin/sh", HOSTDB_PG_CLUSTER_SCRIPT});
  std::vector<char*> argv;
  // argv points into the strings of arguments, which must not change until posix_spawn has copied
  // them.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A wait interrupted by a signal is retried; any other wait error, a spawn failure or a child
  // killed by a signal gives -1.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::uint16_t FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket() failed");
  // The zeroed port asks the kernel for any free port, which getsockname then reads back. The
  // socket is closed at once, so the port is only free at that moment.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("no free port on 127.0.0.1");
  return ntohs(address.sin_port);
}

PostgresCluster::PostgresCluster(std::uint16_t port, std::string database)
    : m_port(port), m_database(std::move(database)) {
  // Its own folder under /tmp: the server's user must be able to reach it.
  std::string pattern = "/tmp/talkgate-pg-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for the cluster folder");
  ::chmod(pattern.c_str(), 0755);
  m_folder = pattern;

  const int status = RunClusterScript(
      {"start", m_folder.string(), std::to_string(m_port), m_database, std::to_string(::getpid())});
  if (status != 0) {
    // Cleans up whatever a partial start left. The destructor will not run because the constructor
    // throws.
    RunClusterScript({"stop", m_folder.string()});
    throw std::runtime_error("pg-cluster.sh start failed with status " + std::to_string(status));
  }
}

PostgresCluster::~PostgresCluster() { RunClusterScript({"stop", m_folder.string()}); }

}  // namespace hostdb::testing
