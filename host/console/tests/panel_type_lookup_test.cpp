// The console finds the translator class in the host database, as the host does.
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "dbkit/database.h"
#include "hostdb/testing/host_databases.h"
#include "panel_type_lookup.h"
#include "talkgate/identifiers.h"
#include "testing/scoped_drive_c.h"
#include "win32/text.h"

using hostdb::testing::Backend;
using hostdb::testing::HostDatabases;

namespace {

// Registers the shared host database environment once for the program; HostDatabases() in SetUp
// returns this object.
const auto* const kHostDatabases = testing::AddGlobalTestEnvironment(new hostdb::testing::HostDatabaseEnvironment);

// Each test runs once per backend, against SQLite and against PostgreSQL.
class panel_type_lookup : public testing::TestWithParam<Backend> {
 protected:
  // Gives each test an empty host database and a scoped drive C whose Windows/ACS.INI names it as
  // the ODBC data source. The lookup finds the database through that file.
  void SetUp() override {
    data_source_ = win32::utf16_to_utf8(HostDatabases().FreshHostDatabase(GetParam()));
    std::filesystem::create_directories(drive_.path("Windows"));
    std::ofstream(drive_.path("Windows/ACS.INI")) << "[DataBase]\r\nConnect=ODBC;DSN=" << data_source_ << ";\r\n";
  }
  // Opens a connection of its own for each statement, which closes when the database object leaves
  // scope.
  void Execute(const std::string& statement) const {
    CVrtDatabase database(u"test", false);
    database.VortaOpen(win32::utf8_to_utf16(data_source_), 8, false, true);
    database.ExecuteSQL(win32::utf8_to_utf16(statement));
  }
  // An empty reason means that a class ID was found.
  std::string reason_of(const std::variant<win32::CLSID, host_console::PanelTypeNotFound>& found) const {
    const auto* missing = std::get_if<host_console::PanelTypeNotFound>(&found);
    return missing ? missing->reason : std::string();
  }

  win32::test::ScopedDriveC drive_;
  std::string data_source_;
};

}  // namespace

TEST_P(panel_type_lookup, finds_the_class_that_panelseed_registered) {
  std::filesystem::create_directories(drive_.path("ProgramData/Vrt/logs"));
  // panelseed must exit with 0 before the lookup can find the class it registered; its error
  // output is discarded.
  ASSERT_EQ(std::system(PANELSEED_PATH " 2>/dev/null"), 0);
  const auto found = host_console::find_panel_type_class();
  ASSERT_TRUE(std::holds_alternative<win32::CLSID>(found)) << reason_of(found);
  EXPECT_EQ(std::get<win32::CLSID>(found), talkgate::CLSID_TalkgateTrans);
}

TEST_P(panel_type_lookup, says_clearly_when_the_panel_type_is_missing_or_unusable) {
  EXPECT_NE(reason_of(host_console::find_panel_type_class()).find("is not registered"), std::string::npos);
  // A row whose VRT_GUID is not a class ID turns "is not registered" into "carries no class ID".
  Execute("INSERT INTO PANELTYPE (PANELTYPEID, PANELCLASS, UI_TYPE, NAME, VRT_GUID) VALUES (328, 3, 0, 'Talkgate', 'x')");
  EXPECT_NE(reason_of(host_console::find_panel_type_class()).find("carries no class ID"), std::string::npos);
}

TEST_P(panel_type_lookup, reports_a_data_source_that_cannot_be_opened) {
  // Replacing ACS.INI with an unknown data source makes the reason name that source.
  std::ofstream(drive_.path("Windows/ACS.INI")) << "[DataBase]\r\nConnect=ODBC;DSN=no_such_source\r\n";
  EXPECT_NE(reason_of(host_console::find_panel_type_class()).find("no_such_source"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(backends, panel_type_lookup, testing::Values(Backend::Sqlite, Backend::Postgres),
                         hostdb::testing::BackendTestName);
