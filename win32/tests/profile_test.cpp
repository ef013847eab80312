/*
 * Tests the profile readers against an INI file written with CRLF line ends into the Windows
 * folder of a fresh scoped drive, and against a file reached by a drive-C path. Fallbacks differ
 * from the stored values, so default answers and parsed answers can be told apart.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "testing/scoped_drive_c.h"
#include "win32/profile.h"

using namespace win32;

namespace {

class profile : public ::testing::Test {
 protected:
  // SetUp runs after drive_ is constructed, so the file lands in this test's own drive folder.
  void SetUp() override {
    std::filesystem::create_directories(drive_.path("Windows"));
    std::ofstream(drive_.path("Windows/ACS.INI"), std::ios::binary)
        << "; host configuration\r\n"
           "[Talkgate]\r\n"
           "Talkgate_Ctrl_DebugLog = 2\r\n"
           "AudioEvent_IC_Function_DogBark=7abc\r\n"
           "AudioEvent_IC_Function_Gunshot=abc\r\n"
           "Negative=-5\r\n"
           "Quoted=\"  spaced  \"\r\n"
           "[DataBase]\r\n"
           "Connect=ODBC;DSN=vorta\r\n";
  }
  test::ScopedDriveC drive_;
};

struct IntCase {
  const char16_t* section;
  const char16_t* key;
  std::int32_t fallback;
  UINT expected;
};

}  // namespace

TEST_F(profile, integer_reader_takes_leading_digits_and_defaults) {
  // Sections and keys match ignoring case. "7abc" yields 7, and "abc" yields 0 rather than the
  // fallback 9 because the key exists. A missing key or section yields the fallback.
  const IntCase cases[] = {
      {u"Talkgate", u"Talkgate_Ctrl_DebugLog", 0, 2},
      {u"talkgate", u"talkgate_ctrl_debuglog", 0, 2},
      {u"Talkgate", u"AudioEvent_IC_Function_DogBark", 0, 7},
      {u"Talkgate", u"AudioEvent_IC_Function_Gunshot", 9, 0},
      {u"Talkgate", u"Negative", 0, static_cast<UINT>(-5)},
      {u"Talkgate", u"Missing", 42, 42},
      {u"Service", u"EnableEventStorageInPanel", 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(c.section, c.key, c.fallback, u"ACS.INI"), c.expected)
        << std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key));
}

TEST_F(profile, string_reader_trims_unquotes_and_cuts_to_the_buffer) {
  char16_t buffer[128];
  // The count excludes the terminator: the stored string is 14 units.
  EXPECT_EQ(GetPrivateProfileStringW(u"DataBase", u"Connect", u"ODBC;DSN=x", buffer, 128, u"ACS.INI"), 14u);
  EXPECT_EQ(std::u16string(buffer), u"ODBC;DSN=vorta");
  GetPrivateProfileStringW(u"Talkgate", u"Quoted", u"", buffer, 128, u"ACS.INI");
  EXPECT_EQ(std::u16string(buffer), u"  spaced  ");
  // A five-unit buffer holds four characters plus the terminator.
  EXPECT_EQ(GetPrivateProfileStringW(u"DataBase", u"Connect", u"", buffer, 5, u"ACS.INI"), 4u);
  EXPECT_EQ(std::u16string(buffer), u"ODBC");
  GetPrivateProfileStringW(u"DataBase", u"Nope", u"viviz", buffer, 128, u"ACS.INI");
  EXPECT_EQ(std::u16string(buffer), u"viviz");
}

TEST_F(profile, drive_c_paths_are_mapped_and_missing_files_give_defaults) {
  std::filesystem::create_directories(drive_.path("ProgramData/Vrt/Quillon"));
  std::ofstream(drive_.path("ProgramData/Vrt/Quillon/TalkgateConfig.ini"))
      << "[WAMP_UserCredentials]\nUsername=ABCD\n";
  char16_t buffer[128];
  GetPrivateProfileStringW(u"WAMP_UserCredentials", u"Username", u"viviz", buffer, 128,
                           u"C:/ProgramData/Vrt/Quillon/TalkgateConfig.ini");
  EXPECT_EQ(std::u16string(buffer), u"ABCD");
  // A missing file behaves like a missing key.
  GetPrivateProfileStringW(u"WAMP_UserCredentials", u"Username", u"viviz", buffer, 128,
                           u"C:\\ProgramData\\Vrt\\Quillon\\Missing.ini");
  EXPECT_EQ(std::u16string(buffer), u"viviz");
  EXPECT_EQ(resolve_profile_path(u"ACS.INI"), drive_.path("Windows/ACS.INI"));
}
