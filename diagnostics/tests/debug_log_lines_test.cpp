#include <string>

#include <gtest/gtest.h>

#include "log_fixture.h"

namespace talkgate::test {
namespace {

using namespace std::string_literals;

using debug_log_lines = LogFixture;

TEST_F(debug_log_lines, carry_time_instance_number_and_crlf) {
  // The only draw of this process: the counter starts at 1.
  const std::int32_t first = DebugLog::NextInstanceNumber();
  const std::int32_t second = DebugLog::NextInstanceNumber();
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);

  log_.Write(first, u"Access Token successfully retrieved.");
  log_.Write(second, std::string_view("caf\xE9"));
  log_.Write(u"no translator object");

  EXPECT_EQ(read_file(day_file("20261206")),
            "2026-12-06 21:32:05.123 1: Access Token successfully retrieved.\r\n"
            "2026-12-06 21:32:05.123 2: caf\xE9\r\n"
            "2026-12-06 21:32:05.123 0: no translator object\r\n");
}

TEST_F(debug_log_lines, keep_low_8_bits_of_each_utf16_unit) {
  log_.Write(7, u"\u00E9\u20AC\u0141\U0001F600");
  // U+1F600 is the surrogate pair D83D DE00: two units, two bytes.
  EXPECT_EQ(read_file(day_file("20261206")), "2026-12-06 21:32:05.123 7: \xE9\xAC\x41\x3D\x00\r\n"s);
}

TEST_F(debug_log_lines, are_cut_at_1024_bytes_losing_their_line_end) {
  const std::string prefix = "2026-12-06 21:32:05.123 1: ";
  // Text sizes that make the whole line 1023, 1024, 1025 and far more than 1024 bytes.
  for (const std::size_t line_size : {1023u, 1024u, 1025u, 2000u + 29u}) {
    const std::size_t text_size = line_size - prefix.size() - 2;
    std::filesystem::remove(day_file("20261206"));
    log_.Write(1, std::u16string(text_size, u'x'));

    const std::string written = read_file(day_file("20261206"));
    const std::string whole = prefix + std::string(text_size, 'x') + "\r\n";
    EXPECT_EQ(written, whole.substr(0, DebugLog::kLineLimit)) << "line of " << line_size << " bytes";
  }
}

}  // namespace
}  // namespace talkgate::test
