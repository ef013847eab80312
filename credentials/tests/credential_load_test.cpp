/*
 * Writes credential files into a scoped drive C and reads them back through load_credential,
 * checking both the values and the debug log. The fixture creates the credential folder and gives
 * the log a fixed clock, so the log file name and the time stamp on each line are known in
 * advance. Successful reads must leave no log file, and each unreadable value must give an empty
 * string and exactly one decrypt line. An error already queued on the thread must not cost a good
 * value.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "talkgate/aes_cipher.h"
#include "talkgate/credential_load.h"
#include "talkgate/sealed_text.h"
#include "testing/scoped_drive_c.h"

namespace talkgate {
namespace {

namespace fs = std::filesystem;
using namespace Utilities;

// Seals the way the writer does, without running the program.
std::string sealed_text_of(std::string_view plain) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
  return encode_sealed_text(aes_encrypt(credential_iv(), credential_key(), bytes));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class credentials_load : public ::testing::Test {
 protected:
  static constexpr std::int32_t kInstance = 5;

  credentials_load() { fs::create_directories(drive_.path("ProgramData/Vrt/Quillon")); }

  // Written in binary so the CR LF line ends reach the file unchanged.
  void write_credential_file(const std::string& content) {
    std::ofstream(drive_.path("ProgramData/Vrt/Quillon/TalkgateConfig.ini"), std::ios::binary) << content;
  }
  std::string load(std::u16string_view key) { return load_credential(key, log_, kInstance); }
  fs::path log_file() const { return drive_.path("ProgramData/Vrt/logs/Talkgate_20261206.Log"); }

  win32::test::ScopedDriveC drive_;
  DebugLog log_{[] {
    std::tm noon{};  // 6 December 2026, 12:00 local time
    noon.tm_year = 126;
    noon.tm_mon = 11;
    noon.tm_mday = 6;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&noon));
  }};
};

TEST_F(credentials_load, reads_back_sealed_values_of_any_length) {
  // From 100 characters on, the hex text (224 digits for 112 cipher bytes, 832 for 400 characters)
  // is longer than the reader's first 128-unit buffer, so the growing read is exercised.
  for (const std::size_t size : {1u, 15u, 47u, 48u, 100u, 400u}) {
    SCOPED_TRACE(size);
    std::string user(size, 'u');
    // Cycles through the 95 printable ASCII characters, starting at the space.
    std::generate(user.begin(), user.end(), [n = 0]() mutable { return static_cast<char>(' ' + n++ % 95); });
    // Bytes above 127 show that the value comes back as 8-bit text.
    const std::string password = user + "\xE9\xFF pass";
    write_credential_file("[WAMP_UserCredentials]\r\nUsername=" + sealed_text_of(user) +
                          "\r\nPassword=" + sealed_text_of(password) + "\r\n");
    EXPECT_EQ(load(u"Username"), user);
    EXPECT_EQ(load(u"Password"), password);
  }
  EXPECT_FALSE(fs::exists(log_file())) << read_file(log_file());
}

struct UnreadableCase {
  const char* what;
  std::optional<std::string> file;
};

TEST_F(credentials_load, unreadable_value_gives_empty_credential_and_logged_failure) {
  const std::string sealed = sealed_text_of("operator");
  std::string lower = sealed;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  // A missing file, section or key makes the reader return the default text, which cannot decrypt;
  // the other cases damage the digits, giving wrong bytes, a short final block or a changed last
  // byte.
  const UnreadableCase cases[] = {
      {"missing file", std::nullopt},
      {"missing section", "[Other]\r\nUsername=" + sealed + "\r\n"},
      {"missing key", "[WAMP_UserCredentials]\r\nPassword=" + sealed + "\r\n"},
      {"lower case", "[WAMP_UserCredentials]\r\nUsername=" + lower + "\r\n"},
      {"block cut short", "[WAMP_UserCredentials]\r\nUsername=" + sealed.substr(0, sealed.size() - 2) + "\r\n"},
      {"digit changed", "[WAMP_UserCredentials]\r\nUsername=" + sealed.substr(0, 30) + "00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with neither file nor log, so the log holds only its own line.
    fs::remove(drive_.path("ProgramData/Vrt/Quillon/TalkgateConfig.ini"));
    fs::remove(log_file());
    if (c.file) write_credential_file(*c.file);

    EXPECT_EQ(load(u"Username"), "");

    const std::string logged = read_file(log_file());
    const std::string start = "2026-12-06 12:00:00.000 5: decrypt(). Exception: \n";
    EXPECT_EQ(logged.substr(0, start.size()), start);
    // Exactly one decrypt line per failed load.
    EXPECT_EQ(logged.find("decrypt()", start.size()), std::string::npos) << "one line only";
    // The message itself ends in a line feed, so the line ends with that and then CR LF.
    EXPECT_TRUE(logged.ends_with("\n\r\n")) << logged;
  }
}

TEST_F(credentials_load, error_left_queued_by_an_unrelated_call_does_not_cost_the_credential) {
  write_credential_file("[WAMP_UserCredentials]\r\nUsername=" + sealed_text_of("operator") + "\r\n");
  // Queues an OpenSSL error as an unrelated call might; decrypt must clear it rather than fail on
  // it.
  ERR_raise(ERR_LIB_EVP, EVP_R_BAD_DECRYPT);
  EXPECT_EQ(load(u"Username"), "operator");
  // No log file at all: the queued error led to no logged failure.
  EXPECT_FALSE(fs::exists(log_file()));
}

}  // namespace
}  // namespace talkgate
