// Runs the panelseed program against real host databases.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "dbkit/database.h"
#include "hostdb/testing/host_databases.h"
#include "testing/scoped_drive_c.h"
#include "win32/registry.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;
using hostdb::testing::Backend;
using hostdb::testing::HostDatabases;
using hostdb::testing::QueryInteger;

constexpr char16_t kAddOnKey[] = u"SOFTWARE\\Vorta\\Vigilon\\Add On";
constexpr const char* kClassId = "{1EBCCD0A-DA53-4050-9E51-F488419A123E}";

// Matches the start of any Panelseed entry whatever line logged it, so changes to panelseed.cpp do
// not break these patterns.
const std::string kLogStart = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Panelseed:\d+ )";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Utf8(std::u16string_view text) { return win32::utf16_to_utf8(text); }

struct Outcome {
  int exitCode = -1;
  std::string shown;  // the message boxes, on standard error
};

class panelseed_run : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { m_dataSource = HostDatabases().FreshHostDatabase(GetParam()); }

  void WriteAcsIni(const std::string& connectText) const {
    fs::create_directories(m_driveC.path("Windows"));
    // ACS.INI is written with CRLF line ends in the Windows folder of the redirected drive C.
    std::ofstream(m_driveC.path("Windows/ACS.INI")) << "[DataBase]\r\nConnect=" << connectText << "\r\n";
  }

  Outcome Run(const fs::path& program = PANELSEED_PATH) const {
    const fs::path shown = m_driveC.path("stderr.txt");
    // Standard error goes to a file, because the message boxes appear there.
    const std::string command = program.string() + " 2>" + shown.string();
    const int status = std::system(command.c_str());
    // The exit code counts only after a normal exit; a run ended by a signal yields -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(shown)};
  }

  std::optional<std::uint32_t> TalkgateReturn() const {
    // Reads the 32-bit view, which is the view a writable CVrtRegistry tries first; a missing key
    // gives no value.
    const auto key = win32::RegistryKey::open(win32::RegistryRoot::LocalMachine, kAddOnKey, win32::RegistryView::Bits32);
    return key ? key->get_dword(u"Talkgate Return") : std::nullopt;
  }

  bool Logged(const std::string& code, const std::string& text) const {
    return std::regex_search(ReadFile(m_driveC.path("ProgramData/Vrt/logs/VortaError.log")),
                             std::regex(kLogStart + code + " " + text));
  }

  // The default condition counts every row.
  std::int64_t PanelTypeRows(const std::string& condition = "1 = 1") const {
    return QueryInteger(m_dataSource, "SELECT COUNT(*) FROM PANELTYPE WHERE " + condition);
  }

  // Prepares the database over its own connection before the program runs.
  void Execute(const std::u16string& statement) const {
    CVrtDatabase database(u"test", false);
    database.VortaOpen(m_dataSource, 8, false, true);
    database.ExecuteSQL(statement);
  }

  win32::test::ScopedDriveC m_driveC;
  std::u16string m_dataSource;
};

TEST_P(panelseed_run, first_run_adds_exactly_one_row_and_records_success) {
  WriteAcsIni("ODBC;DSN=" + Utf8(m_dataSource));

  const Outcome outcome = Run();

  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.shown, "");
  EXPECT_EQ(TalkgateReturn(), 1u);
  EXPECT_EQ(PanelTypeRows(), 1);
  // Run from PANELSEED_PATH, the program finds no properties resource, so the row is expected with
  // PANEL_PROPERTIES NULL.
  EXPECT_EQ(PanelTypeRows(std::string("PANELTYPEID = 328 AND PANELCLASS = 3 AND UI_TYPE = 0 AND NAME = 'Talkgate' "
                                      "AND VRT_GUID = '") + kClassId + "' AND PANEL_PROPERTIES IS NULL"),
            1);
  // The \n pins the end of the entry, so longer messages do not match.
  EXPECT_TRUE(Logged("0x00000000", R"(Talkgate Add On is being applied\.\.\.\n)"));
  EXPECT_TRUE(Logged("0x00000000", R"(Talkgate Add On applied with return code \[1\]\.\n)"));
}

TEST_P(panelseed_run, second_run_adds_no_row_and_records_success_again) {
  WriteAcsIni("ODBC;DSN=" + Utf8(m_dataSource));
  ASSERT_EQ(Run().exitCode, 0);

  const Outcome second = Run();

  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(TalkgateReturn(), 1u);
  EXPECT_EQ(PanelTypeRows(), 1);
}

// A lowercase copy of the identifier already exists, so the run succeeds and the count stays at
// that one row.
TEST_P(panelseed_run, identifier_in_another_case_counts_as_registered) {
  Execute(u"INSERT INTO PANELTYPE (PANELTYPEID, PANELCLASS, UI_TYPE, NAME, VRT_GUID) VALUES "
          u"(500, 3, 0, 'Talkgate', '" +
          win32::ascii_lower(win32::utf8_to_utf16(kClassId)) + u"')");
  WriteAcsIni("ODBC;DSN=" + Utf8(m_dataSource));

  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(TalkgateReturn(), 1u);
  EXPECT_EQ(PanelTypeRows(), 1);
}

TEST_P(panelseed_run, data_source_name_is_found_in_any_case_and_ends_at_semicolon) {
  WriteAcsIni("ODBC;dsn=" + Utf8(m_dataSource) + ";UID=x");

  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(PanelTypeRows(), 1);
}

TEST_P(panelseed_run, missing_vrtconfig_table_is_an_unexpected_error) {
  Execute(u"DROP TABLE VRTCONFIG");
  WriteAcsIni("ODBC;DSN=" + Utf8(m_dataSource));

  const Outcome outcome = Run();

  EXPECT_NE(outcome.exitCode, 0);
  // Only the VRTCONFIG message is shown, not the login message.
  EXPECT_EQ(outcome.shown, "Unexpected application error occurred!  Check the VortaError.log.\n");
  EXPECT_EQ(TalkgateReturn(), 0u);
  EXPECT_EQ(PanelTypeRows(), 0);
  EXPECT_TRUE(Logged("0x20010001", R"(Unexpected application error occurred!  Check the VortaError\.log\.\n)"));
  EXPECT_TRUE(Logged("0x20010001", R"(Talkgate Add On applied with return code \[0\]\.\n)"));
}

TEST_P(panelseed_run, failure_while_writing_the_row_is_logged_with_driver_diagnostics) {
  // Another panel type already holds the id, so writing the row breaks the key.
  Execute(u"INSERT INTO PANELTYPE (PANELTYPEID, PANELCLASS, UI_TYPE, NAME, VRT_GUID) VALUES "
          u"(328, 1, 0, 'Other', '{00000000-0000-0000-0000-000000000000}')");
  WriteAcsIni("ODBC;DSN=" + Utf8(m_dataSource));

  const Outcome outcome = Run();

  EXPECT_NE(outcome.exitCode, 0);
  EXPECT_EQ(outcome.shown, "Unexpected application error occurred!  Check the VortaError.log.\n");
  EXPECT_EQ(TalkgateReturn(), 0u);
  // The single row is the one inserted beforehand; the failed insert adds nothing.
  EXPECT_EQ(PanelTypeRows(), 1);
  const std::string state = GetParam() == Backend::Sqlite ? "HY000" : "23505";
  // The entry carries the exception text with the driver's SQLSTATE in brackets: HY000 on SQLite
  // and 23505 on PostgreSQL.
  EXPECT_TRUE(Logged("0x20010001", R"(Unexpected application error occurred!  Check the VortaError\.log\. )"
                                   R"(\(exception: INSERT INTO PANELTYPE failed: \[)" + state + R"(\])"));
  EXPECT_TRUE(Logged("0x20010001", R"(Talkgate Add On applied with return code \[0\]\.\n)"));
}

INSTANTIATE_TEST_SUITE_P(backends, panelseed_run, testing::Values(Backend::Sqlite, Backend::Postgres),
                         hostdb::testing::BackendTestName);

// Cases that do not depend on the backend run on SQLite.
class panelseed_run_sqlite : public panelseed_run {
 protected:
  // Replaces the parameterized SetUp, so these TEST_F cases run only on SQLite.
  void SetUp() override { m_dataSource = HostDatabases().FreshHostDatabase(Backend::Sqlite); }
};

TEST_F(panelseed_run_sqlite, missing_acs_ini_uses_the_default_data_source_vorta) {
  // The default connect text names "vorta", so this case relies on the fresh SQLite source having
  // that name.
  ASSERT_EQ(m_dataSource, u"vorta");

  EXPECT_EQ(Run().exitCode, 0);
  EXPECT_EQ(TalkgateReturn(), 1u);
  EXPECT_EQ(PanelTypeRows(), 1);
}

TEST_F(panelseed_run_sqlite, connection_failures_show_login_message_and_reset_the_return_value) {
  // One text names a source that does not exist; the other has no "DSN=" and so yields an empty
  // name.
  for (const std::string connectText : {"ODBC;DSN=nosuch", "ODBC;UID=x"}) {  // unknown source; no "DSN="
    SCOPED_TRACE(connectText);
    // A 1 is stored first, so reading 0 afterwards proves the program reset it.
    win32::RegistryKey::create(win32::RegistryRoot::LocalMachine, kAddOnKey, win32::RegistryView::Bits32)
        .set_dword(u"Talkgate Return", 1);  // left from an earlier success
    WriteAcsIni(connectText);

    const Outcome outcome = Run();

    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.shown, "Talkgate Add On failed to login!\n");
    EXPECT_EQ(TalkgateReturn(), 0u);
    EXPECT_TRUE(Logged("0x20010001", R"(Talkgate Add On failed to login!\n)"));
    EXPECT_TRUE(Logged("0x20010001", R"(Talkgate Add On applied with return code \[0\]\.\n)"));
  }
  // Neither failed run added a row.
  EXPECT_EQ(PanelTypeRows(), 0);
}

TEST_F(panelseed_run_sqlite, properties_resource_of_the_installer_is_stored_with_the_row) {
  const fs::path program = m_driveC.path("bin/panelseed");
  // The program is copied so that a resource folder can sit beside it without touching
  // PANELSEED_PATH.
  fs::create_directories(program.parent_path() / "panelseed.resources" / "BinaryXML");
  fs::copy_file(PANELSEED_PATH, program);
  std::ofstream(program.parent_path() / "panelseed.resources" / "BinaryXML" / "129", std::ios::binary)
      << std::string("<panel>\0</panel>", 16);
  WriteAcsIni("ODBC;DSN=vorta");

  EXPECT_EQ(Run(program).exitCode, 0);
  // A stored length of 16 shows the bytes after the NUL were stored too.
  EXPECT_EQ(QueryInteger(m_dataSource, "SELECT LENGTH(PANEL_PROPERTIES) FROM PANELTYPE"), 16);
}

}  // namespace
