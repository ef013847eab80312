// run_program: runs a program to its end, feeding its standard input and collecting its
// standard output, standard error and exit code, for tests of command-line tools.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace talkgate::test {

struct ProgramRun {
  std::vector<std::string> arguments{};  // the first one is the program's path
  std::string input{};
  std::map<std::string, std::string> environment{};  // added to or replacing ours
  std::optional<rlim_t> file_size_limit{};           // bytes; writes beyond it fail with EFBIG
};

struct ProgramResult {
  int exit_code = -1;
  std::string output;
  std::string errors;
};

inline ProgramResult run_program(const ProgramRun& run) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    if (!run.environment.contains(variable.substr(0, variable.find('=')))) environment.push_back(variable);
  }
  for (const auto& [name, value] : run.environment) environment.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const auto& argument : run.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int input[2], output[2], errors[2];
  if (::pipe(input) != 0 || ::pipe(output) != 0 || ::pipe(errors) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(input[0], 0);
    ::dup2(output[1], 1);
    ::dup2(errors[1], 2);
    for (const int descriptor : {input[0], input[1], output[0], output[1], errors[0], errors[1]}) ::close(descriptor);
    if (run.file_size_limit) {
      const rlimit limit{*run.file_size_limit, *run.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails instead of killing
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(output[1]);
  ::close(errors[1]);
  // Inputs are small: they fit the pipe, so writing them first cannot block.
  if (::write(input[1], run.input.data(), run.input.size()) != static_cast<ssize_t>(run.input.size()))
    throw std::runtime_error("writing the program's input failed");
  ::close(input[1]);

  ProgramResult result;
  pollfd streams[] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  std::string* texts[] = {&result.output, &result.errors};
  int open_streams = 2;
  while (open_streams > 0) {
    if (::poll(streams, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t count = ::read(streams[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(count));
      } else {
        ::close(streams[i].fd);
        streams[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace talkgate::test
