/*
 * Exercises CVrtDatabase against fresh SQLite and PostgreSQL host databases. The tests cover open
 * and close, name lookup, diagnostics, read-only refusal, and the shutdown order when a recordset
 * is open. A second fixture runs failed opens under a scoped drive C, so the error log they write
 * or skip can be read back.
 */
#include "dbkit/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dbkit/db_exception.h"
#include "dbkit/dynamic_recordset.h"
#include "hostdb/testing/host_databases.h"
#include "hostdb/testing/postgres_cluster.h"
#include "testing/scoped_drive_c.h"
#include "win32/text.h"

namespace {

using hostdb::testing::Backend;
using hostdb::testing::HostDatabases;

constexpr CResult kSuccess{CResult::kSuccess};
constexpr CResult kFailure{CResult::kFailure};

// A missing file yields an empty string, which the tests take to mean nothing was logged.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class dbkit_database : public testing::TestWithParam<Backend> {
 protected:
  // Each test gets a new database, so writes in one test never reach another.
  void SetUp() override { m_dataSource = HostDatabases().FreshHostDatabase(GetParam()); }

  std::u16string m_dataSource;
  // Logging is off here, so failures surface only through the throw flag or the returned result.
  CVrtDatabase m_database{u"test", false};
};

TEST_P(dbkit_database, open_sets_connection_handle_and_close_clears_it) {
  EXPECT_EQ(m_database.VortaOpen(m_dataSource, 8, false, false), kSuccess);
  EXPECT_NE(m_database.ConnectionHandle(), nullptr);

  m_database.Close();
  EXPECT_EQ(m_database.ConnectionHandle(), nullptr);
}

TEST_P(dbkit_database, opens_connect_text_with_platform_prefix_and_any_case_of_name) {
  // Lower-cases the data source name and adds a trailing ';', showing that the open accepts both.
  const std::u16string connectText = u"ODBC;dsn=" + win32::ascii_lower(m_dataSource) + u";";
  EXPECT_EQ(m_database.VortaOpen(connectText, 8, false, false), kSuccess);
  EXPECT_NE(m_database.ConnectionHandle(), nullptr);
}

TEST_P(dbkit_database, table_exists_compares_names_without_regard_to_case) {
  ASSERT_EQ(m_database.VortaOpen(m_dataSource, 8, false, true), kSuccess);
  const struct {
    std::u16string name;
    bool exists;
  } cases[] = {{u"VRTCONFIG", true},  {u"vrtconfig", true},    {u"VrtConfig", true}, {u"PANELTYPE", true},
               {u"NOSUCHTABLE", false}, {u"VRTCONFI_", false}, {u"PANEL%", false},   {u"%", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(m_database.TableExists(c.name, false), c.exists) << win32::utf16_to_utf8(c.name);
  }
}

TEST_P(dbkit_database, table_exists_counts_views_only_when_asked) {
  ASSERT_EQ(m_database.VortaOpen(m_dataSource, 8, false, true), kSuccess);
  // Needs a writable open; the view exists only in this test's fresh database.
  m_database.ExecuteSQL(u"CREATE VIEW PANELNAMES AS SELECT NAME FROM PANELTYPE");

  EXPECT_FALSE(m_database.TableExists(u"PANELNAMES", false));
  EXPECT_TRUE(m_database.TableExists(u"PANELNAMES", true));
}

TEST_P(dbkit_database, failed_statement_carries_driver_diagnostics) {
  ASSERT_EQ(m_database.VortaOpen(m_dataSource, 8, false, true), kSuccess);
  // SQLite reports only the general state HY000.
  const std::string expectedState = GetParam() == Backend::Sqlite ? "HY000" : "42P01";  // undefined table
  try {
    m_database.ExecuteSQL(u"INSERT INTO NOSUCHTABLE VALUES (1)");
    FAIL() << "no exception";
  } catch (const CVrtDbException& e) {
    EXPECT_EQ(e.SqlState(), expectedState);
    ASSERT_FALSE(e.Diagnostics().empty());
    // The driver's message names the missing table; it is compared case-blind because backends
    // differ in the case they echo.
    EXPECT_NE(win32::utf16_to_utf8(win32::ascii_lower(win32::utf8_to_utf16(e.Diagnostics()[0].m_message)))
                  .find("nosuchtable"),
              std::string::npos)
        << e.what();
    // The state also appears in what(), in the bracketed form Describe writes.
    EXPECT_NE(std::string(e.what()).find("[" + expectedState + "]"), std::string::npos) << e.what();
  }
}

TEST_P(dbkit_database, read_only_database_refuses_writes) {
  ASSERT_EQ(m_database.VortaOpen(m_dataSource, 8, true, true), kSuccess);
  EXPECT_THROW(m_database.ExecuteSQL(u"INSERT INTO VRTCONFIG (CONFIGNAME) VALUES ('x')"), CVrtDbException);

  CDynamicRecordset set(u"PANELTYPE", m_database);
  set.AddAllColumnsToSet();
  set.Open();
  set.AddNew();
  // The value goes to the new row; Update then refuses in Dbkit before any INSERT is sent.
  set.GetColDataLong(u"PANELTYPEID") = 1;
  EXPECT_THROW(set.Update(), CVrtDbException);

  EXPECT_TRUE(m_database.TableExists(u"PANELTYPE", false));  // reading still works
  // Neither refused write added a row.
  EXPECT_EQ(hostdb::testing::QueryInteger(m_dataSource, "SELECT COUNT(*) FROM VRTCONFIG"), 0);
}

TEST_P(dbkit_database, closing_database_closes_its_recordsets_first) {
  auto database = std::make_unique<CVrtDatabase>(u"test", false);
  ASSERT_EQ(database->VortaOpen(m_dataSource, 8, false, true), kSuccess);
  CDynamicRecordset set(u"PANELTYPE", *database);
  set.AddAllColumnsToSet();
  set.Open();

  database.reset();  // the set must no longer use the connection or the database

  // After the database is gone, the set answers these two calls without touching it.
  EXPECT_FALSE(set.IsOpen());
  EXPECT_TRUE(set.IsEOF());
}

INSTANTIATE_TEST_SUITE_P(backends, dbkit_database, testing::Values(Backend::Sqlite, Backend::Postgres),
                         hostdb::testing::BackendTestName);

// Opens that cannot find a database.
class dbkit_failed_open : public testing::Test {
 protected:
  // Where the error log lands under the scoped drive C.
  std::string Log() const { return ReadFile(m_driveC.path("ProgramData/Vrt/logs/VortaError.log")); }

  win32::test::ScopedDriveC m_driveC;
};

TEST_F(dbkit_failed_open, unknown_data_source_returns_failure_and_logs_diagnostics) {
  // With an empty name, the log entry reads " Dbkit:".
  CVrtDatabase database(u"", true);

  EXPECT_EQ(database.VortaOpen(u"nosuch", 8, false, false), kFailure);
  EXPECT_EQ(database.ConnectionHandle(), nullptr);
  const std::string log = Log();
  EXPECT_NE(log.find(" Dbkit:"), std::string::npos) << log;
  // The exception text, including the SQLDriverConnect diagnostics, is written into the log line.
  EXPECT_NE(log.find(" 0x20010001 Cannot open the host database (exception: SQLDriverConnect failed: [IM002]"),
            std::string::npos)
      << log;
}

TEST_F(dbkit_failed_open, throw_flag_raises_failure_instead_of_logging) {
  CVrtDatabase database(u"", true);
  try {
    database.VortaOpen(u"nosuch", 8, false, true);
    FAIL() << "no exception";
  } catch (const CVrtDbException& e) {
    EXPECT_EQ(e.SqlState(), "IM002");
    // what() carries the driver manager's message, not just the state.
    EXPECT_NE(std::string(e.what()).find("Data source name not found"), std::string::npos) << e.what();
  }
  EXPECT_EQ(database.ConnectionHandle(), nullptr);
  // With the throw flag set nothing is logged, even though logging is on.
  EXPECT_EQ(Log(), "");
}

TEST_F(dbkit_failed_open, missing_sqlite_file_fails_instead_of_being_created) {
  CVrtDatabase database(u"", false);

  EXPECT_EQ(database.VortaOpen(u"vorta_nofile", 8, false, false), kFailure);
  EXPECT_EQ(database.ConnectionHandle(), nullptr);
  // The data source points at a file that does not exist, and the open must not create it.
  EXPECT_FALSE(std::filesystem::exists(HostDatabases().Folder() / "absent" / "vorta.sqlite"));
  EXPECT_EQ(Log(), "");  // logging was switched off
}

TEST_F(dbkit_failed_open, empty_data_source_never_selects_the_default_one) {
  CVrtDatabase database(u"Installer", true);

  // "ODBC;" strips to an empty source, which fails before any driver is called; the log names the
  // database.
  EXPECT_EQ(database.VortaOpen(u"ODBC;", 8, false, false), kFailure);
  EXPECT_EQ(database.ConnectionHandle(), nullptr);
  EXPECT_NE(Log().find(" Installer:"), std::string::npos) << Log();
}

TEST_F(dbkit_failed_open, unreachable_server_fails_with_connection_diagnostics) {
  CVrtDatabase database(u"", false);
  // A free loopback port has no server listening on it, so the connect fails.
  const std::u16string connect = u"Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=" +
                                 win32::utf8_to_utf16(std::to_string(hostdb::testing::FreeLoopbackPort())) +
                                 u";Database=vorta;Username=postgres";
  try {
    database.VortaOpen(connect, 8, false, true);
    FAIL() << "no exception";
  } catch (const CVrtDbException& e) {
    EXPECT_EQ(e.SqlState().substr(0, 2), "08") << e.what();  // connection exception class
  }
}

}  // namespace
