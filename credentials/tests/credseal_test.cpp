/*
 * Runs the built sealing program as a child process in a scoped drive C and checks its console
 * output, exit code and the file it leaves. The expected cipher comes from the openssl
 * command-line tool given the same key and initialisation vector written out as hex, so the
 * compiled tables and the padding are compared with an independent implementation. The file
 * written is then read back with load_credential, tying writer and reader together. Further cases
 * cover usage errors, help, a missing drive C, a folder that cannot be created and a write that
 * fails part way, checking that the old file is kept and no temporary file is left.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "run_program.h"
#include "talkgate/credential_load.h"
#include "testing/scoped_drive_c.h"

namespace talkgate::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The cipher's parameters written out independently of the compiled-in tables.
constexpr const char* kKeyHex = "E9A46A7E2D26F37D7C07D2E73A7A6D74B9C67E9D9B4E1F7742D4D2C58D8B9E26";
constexpr const char* kIvHex = "5B1E0C7A93D24F60A8B3176E2C9D04F1";
// Must match main's usage line byte for byte, final line feed included.
constexpr const char* kUsage = "Illegal Invocation.  Should be: Credseal <username> <password>\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Upper-case, two digits per byte, as encode_sealed_text writes them.
std::string hex_of(const std::string& bytes) {
  std::string hex;
  for (const char byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

// The cipher bytes that OpenSSL's own command-line tool makes of `plain`.
std::string openssl_seal(const std::string& plain) {
  // openssl enc pads with PKCS#7 by default and, given -K and -iv, writes the raw cipher bytes to
  // standard output.
  const ProgramResult sealed =
      run_program({.arguments = {OPENSSL_PATH, "enc", "-aes-256-cbc", "-K", kKeyHex, "-iv", kIvHex}, .input = plain});
  EXPECT_EQ(sealed.exit_code, 0) << sealed.errors;
  return sealed.output;
}

class credseal_tool : public ::testing::Test {
 protected:
  ProgramResult run(std::vector<std::string> arguments, ProgramRun options = {}) {
    // The program path goes first, where the program sees it as argv[0].
    arguments.insert(arguments.begin(), CREDSEAL_PATH);
    options.arguments = std::move(arguments);
    return run_program(options);
  }
  fs::path credential_file() const { return drive_.path("ProgramData/Vrt/Quillon/TalkgateConfig.ini"); }
  void write_old_file() {
    fs::create_directories(credential_file().parent_path());
    std::ofstream(credential_file(), std::ios::binary) << kOldContent;
  }

  static constexpr const char* kOldContent = "[WAMP_UserCredentials]\r\nUsername=OLD\r\nPassword=OLD\r\n";
  win32::test::ScopedDriveC drive_;
};

struct Credentials {
  std::string user, password;
};

TEST_F(credseal_tool, seals_as_openssl_does_and_the_translator_reads_it_back) {
  // An empty user name, lengths on and around block edges, runs of blanks, and bytes above 127 and
  // below 32 in the password.
  const Credentials cases[] = {
      {"", std::string(15, 'p')},
      {std::string(16, 'u'), std::string(47, 'p')},
      {std::string(48, 'u'), std::string(100, 'p')},
      {"name with  blanks ", "p\xE4ss \xFF\x80\x01word"},
  };
  // The log is written only when a read fails, which no case here should do.
  DebugLog log{[] { return std::chrono::system_clock::time_point{}; }};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user + " / " + c.password);
    // Loosening the existing file's mode before each run shows that the new owner-only mode comes
    // from replacing the file, not from rewriting it in place.
    if (fs::exists(credential_file()))  // a loose mode left by an older file must not survive
      fs::permissions(credential_file(), fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);

    const ProgramResult result = run({c.user, c.password});

    ASSERT_EQ(result.exit_code, 0) << result.errors;
    const std::string user_cipher = openssl_seal(c.user);
    const std::string password_cipher = openssl_seal(c.password);
    // The console shows each value, its raw cipher bytes, their hex and the decrypted text; the
    // hex lines are what the file must contain.
    EXPECT_EQ(result.output, "Username: " + c.user + "\n" +                          //
                                 "Encrypted Username: " + user_cipher + "\n" +        //
                                 "Encrypted Username (hex): " + hex_of(user_cipher) + "\n" +
                                 "Decrypted Username: " + c.user + "\n\n" +           //
                                 "User Password: " + c.password + "\n" +              //
                                 "Encrypted User Password: " + password_cipher + "\n" +
                                 "Encrypted User Password (hex): " + hex_of(password_cipher) + "\n" +
                                 "Decrypted User Password: " + c.password + "\n\n");
    EXPECT_EQ(read_file(credential_file()), "[WAMP_UserCredentials]\r\nUsername=" + hex_of(user_cipher) +
                                                "\r\nPassword=" + hex_of(password_cipher) + "\r\n");
    // Owner read and write only, the mode the temporary file was created with.
    EXPECT_EQ(fs::status(credential_file()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_EQ(load_credential(u"Username", log, 1), c.user);
    EXPECT_EQ(load_credential(u"Password", log, 1), c.password);
  }
  // After all runs only the credential file is left in its folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(credential_file().parent_path()), fs::directory_iterator()), 1)
      << "no file left beside the credential file";
}

TEST_F(credseal_tool, wrong_number_of_arguments_prints_usage_exits_2_and_keeps_the_file) {
  write_old_file();
  // No arguments, one, three, and "--help" followed by two more are all usage errors.
  const std::vector<std::string> argument_lists[] = {{}, {"user"}, {"user", "password", "extra"}, {"--help", "a", "b"}};
  for (const auto& arguments : argument_lists) {
    const ProgramResult result = run(arguments);
    EXPECT_EQ(result.exit_code, 2) << arguments.size() << " arguments";
    EXPECT_EQ(result.output, kUsage);
    // The old file must survive every refused call.
    EXPECT_EQ(read_file(credential_file()), kOldContent);
  }
}

TEST_F(credseal_tool, help_alone_prints_usage_and_writes_nothing) {
  const ProgramResult result = run({"--help"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_THAT(result.output, HasSubstr("Credseal <username> <password>"));
  EXPECT_THAT(result.output, HasSubstr(drive_.root().string()));
  // Help must not create any folder under drive C.
  EXPECT_FALSE(fs::exists(drive_.path("ProgramData")));
}

TEST_F(credseal_tool, missing_drive_c_folder_is_reported_after_the_console_lines) {
  const fs::path absent = drive_.path("absent");
  // VRT_DRIVE_C names a folder that does not exist.
  const ProgramResult result = run({"user", "password"}, {.environment = {{"VRT_DRIVE_C", absent.string()}}});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.errors, HasSubstr("VRT_DRIVE_C"));
  EXPECT_THAT(result.errors, HasSubstr(absent.string()));
  // The console report is complete even though the file step failed.
  EXPECT_THAT(result.output, HasSubstr("Decrypted User Password: password\n"));
  // The missing root is reported, not created.
  EXPECT_FALSE(fs::exists(absent));
}

TEST_F(credseal_tool, folder_that_cannot_be_made_is_reported) {
  fs::create_directories(drive_.path("ProgramData"));
  // A plain file named Vrt blocks the creation of the folders below it.
  std::ofstream(drive_.path("ProgramData/Vrt")) << "a file where the folder belongs";
  const ProgramResult result = run({"user", "password"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.errors, HasSubstr("cannot create the credential folder"));
  EXPECT_THAT(result.errors, HasSubstr("Quillon"));
}

TEST_F(credseal_tool, failed_write_keeps_the_old_file_and_leaves_nothing_beside_it) {
  write_old_file();
  // Long credentials make a file of more than 256 bytes, beyond the limit set for the run.
  const ProgramResult result = run({std::string(100, 'u'), std::string(100, 'p')}, {.file_size_limit = 256});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.errors, HasSubstr("cannot write"));
  EXPECT_THAT(result.errors, HasSubstr("the old credential file is unchanged"));
  EXPECT_EQ(read_file(credential_file()), kOldContent);
  // Only the old file remains: the temporary one was removed after the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(credential_file().parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace talkgate::test
