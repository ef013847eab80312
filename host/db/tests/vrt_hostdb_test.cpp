#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "dbkit/database.h"
#include "hostdb/odbc_folder.h"
#include "hostdb/testing/postgres_cluster.h"
#include "win32/text.h"

namespace {

namespace fs = std::filesystem;

// Runs vrt-hostdb and returns its exit status.
int RunTool(const std::string& arguments) {
  const std::string command = std::string(VRT_HOSTDB_PATH) + " " + arguments + " >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool proves its data source by creating the tables through it. The test
// looks at the tables through a connect string without a data source: the
// driver manager caches odbc.ini entries per process, so this process keeps
// one ODBC folder of its own, with the drivers only.
class dbkit_vrt_hostdb : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_drivers = fs::temp_directory_path() / ("vrt-hostdb-drivers-" + std::to_string(::getpid()));
    hostdb::WriteOdbcFolder(s_drivers, {});
    hostdb::UseOdbcFolder(s_drivers);
  }
  static void TearDownTestSuite() { fs::remove_all(s_drivers); }

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vrt-hostdb-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { fs::remove_all(m_folder); }

  static void ExpectHostTables(const std::string& connectString) {
    CVrtDatabase database(u"test", false);
    ASSERT_EQ(database.VortaOpen(win32::utf8_to_utf16(connectString), 8, false, true), CResult{CResult::kSuccess});
    EXPECT_TRUE(database.TableExists(u"VRTCONFIG", false));
    EXPECT_TRUE(database.TableExists(u"PANELTYPE", false));
  }

  static inline fs::path s_drivers;
  fs::path m_folder;
};

TEST_F(dbkit_vrt_hostdb, creates_sqlite_host_database_and_its_data_source) {
  ASSERT_EQ(RunTool("sqlite " + (m_folder / "odbc").string() + " " + (m_folder / "host.sqlite").string() + " acsdata"), 0);
  ExpectHostTables("Driver=SQLite3;Database=" + (m_folder / "host.sqlite").string());
}

TEST_F(dbkit_vrt_hostdb, creates_host_tables_in_postgres_database) {
  const hostdb::testing::PostgresCluster cluster(hostdb::testing::FreeLoopbackPort(), "hostdb");
  ASSERT_EQ(RunTool("postgres " + (m_folder / "odbc").string() + " " + std::to_string(cluster.Port()) + " pg hostdb"), 0);
  ExpectHostTables("Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=" + std::to_string(cluster.Port()) +
                   ";Database=hostdb;Username=postgres");
}

TEST_F(dbkit_vrt_hostdb, refuses_unknown_backend_and_reports_unreachable_server) {
  EXPECT_EQ(RunTool("oracle " + m_folder.string() + " x"), 2);
  EXPECT_EQ(RunTool("postgres " + (m_folder / "odbc").string() + " " +
                    std::to_string(hostdb::testing::FreeLoopbackPort())),
            1);
}

}  // namespace
