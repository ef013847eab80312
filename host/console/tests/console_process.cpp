/*
 * Starts the talkgate-host binary with posix_spawn, reading standard input from a pipe or from
 * /dev/null and writing both outputs into pipes. run_talkgate_host writes all of the given input
 * and then closes the pipe so the child sees the end of input. It drains stdout and stderr with
 * poll until both reach end of file, then reaps the child for its exit code. lines_of splits the
 * captured text so tests can check it line by line.
 */
#include "console_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace host_console::test {

namespace {

// A child that never ends must not hang the test run for ever.
constexpr int kSafetyLimitMs = 120'000;

// Both ends are created close-on-exec, so the child keeps only the descriptors duplicated onto 0,
// 1 and 2. If the child inherited the write end of the input pipe, its stdin would stay open and
// it would never see the end of input.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    read = fds[0];
    write = fds[1];
  }
};

}  // namespace

ConsoleResult run_talkgate_host(const ConsoleRun& run) {
  Pipe input, out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (run.input_from_dev_null) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  else posix_spawn_file_actions_adddup2(&actions, input.read, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, 1);
  posix_spawn_file_actions_adddup2(&actions, err.write, 2);

  std::vector<std::string> argv_text{TALKGATE_HOST_PATH};
  argv_text.insert(argv_text.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argv_text) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A console that ends before it has read its input must not take this process with
  // it; the child gets the default disposition back.
  ::signal(SIGPIPE, SIG_IGN);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, TALKGATE_HOST_PATH, &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(input.read);
  ::close(out.write);
  ::close(err.write);
  if (spawned != 0) throw std::runtime_error("cannot start " TALKGATE_HOST_PATH);

  if (!run.input.empty()) (void)!::write(input.write, run.input.data(), run.input.size());
  ::close(input.write);

  ConsoleResult result;
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // open counts the pipes that have not yet reached end of file. A read of 0 or an error closes
  // that pipe and sets its entry to -1, which poll then skips. The loop can only end because the
  // parent closed its own copies of the write ends after spawning.
  for (int open = 2; open > 0;) {
    // If neither pipe yields anything within kSafetyLimitMs, or poll fails, the child is killed
    // and collection stops with whatever has been read so far.
    if (::poll(fds, 2, kSafetyLimitMs) <= 0) {
      ::kill(child, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const auto& fd : fds)
    if (fd.fd >= 0) ::close(fd.fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by SIGKILL reports 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// "a\n\nb" gives "a", "", "b". A trailing newline adds no empty last line, and empty text gives no
// lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace host_console::test
