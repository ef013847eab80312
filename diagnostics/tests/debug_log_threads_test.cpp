/*
 * Stresses DebugLog from several threads. Writers on two separate DebugLog objects share one day
 * file, and every line must come out whole and counted. Many threads calling Instance at once must
 * all get the same object.
 */
#include <array>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "log_fixture.h"

namespace talkgate::test {
namespace {

using debug_log_threads = LogFixture;

TEST_F(debug_log_threads, concurrent_writers_of_two_logs_never_interleave) {
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 200;
  constexpr std::size_t kTextSize = 300;
  // This second object runs on the same clock, so only the process-wide lock, not a per-object
  // one, keeps its lines from mixing with those of log_.
  DebugLog second_log{[this] { return now_; }};
  std::latch start(kWriters);
  std::vector<std::jthread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      DebugLog& log = w % 2 == 0 ? log_ : second_log;
      const std::u16string text(kTextSize, static_cast<char16_t>(u'a' + w));
      start.arrive_and_wait();
      for (int i = 0; i < kLinesEach; ++i) log.Write(w, text);
    });
  }
  // Destroying the jthreads joins them, so the file is complete before it is read.
  writers.clear();

  const std::string content = read_file(day_file("20261206"));
  std::map<int, int> lines_of_writer;
  std::size_t start_of_line = 0;
  while (start_of_line < content.size()) {
    const std::size_t end = content.find("\r\n", start_of_line);
    ASSERT_NE(end, std::string::npos);
    const std::string line = content.substr(start_of_line, end - start_of_line);
    // The prefix "2026-12-06 21:32:05.123 " is 24 characters long, so index 24 holds the
    // single-digit instance number, 0 to 3.
    const int w = line[24] - '0';
    ASSERT_EQ(line, "2026-12-06 21:32:05.123 " + std::to_string(w) + ": " +
                        std::string(kTextSize, static_cast<char>('a' + w)));
    ++lines_of_writer[w];
    start_of_line = end + 2;
  }
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(lines_of_writer[w], kLinesEach) << "writer " << w;
}

TEST(debug_log_instance, first_use_from_many_threads_creates_one_log) {
  constexpr int kThreads = 8;
  std::array<DebugLog*, kThreads> seen{};
  std::latch start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        seen[t] = &DebugLog::Instance();
      });
  }
  for (DebugLog* log : seen) EXPECT_EQ(log, seen[0]);
  EXPECT_EQ(&DebugLog::Instance(), seen[0]);
}

}  // namespace
}  // namespace talkgate::test
