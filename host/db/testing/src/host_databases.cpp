/*
 * Provides a shared test environment with a temporary ODBC folder and gives tests freshly emptied
 * host databases. The folder defines three data sources: a SQLite file, a PostgreSQL database on a
 * loopback port, and a SQLite path whose folder is never created. The constructor registers the
 * instance in a file-level pointer that HostDatabases() returns. SetUp must run before
 * FreshHostDatabase. The PostgreSQL server starts on the first postgres request and is kept until
 * TearDown, and later requests drop and recreate its database. QueryInteger opens its own plain
 * ODBC connection to read one integer.
 */
#include "hostdb/testing/host_databases.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <stdexcept>

#include "dbkit/database.h"
#include "hostdb/host_schema.h"
#include "hostdb/odbc_folder.h"
#include "hostdb/testing/postgres_cluster.h"
#include "win32/text.h"

namespace hostdb::testing {
namespace {

// Set by the constructor and reset to null by the destructor, so a later instance replaces an
// earlier one.
HostDatabaseEnvironment* g_environment = nullptr;

constexpr const char* kPostgresDatabase = "vorta";

// Login timeout of 8 seconds, not read-only, and a failed open throws CVrtDbException instead of
// returning a failure result.
void OpenOrThrow(CVrtDatabase& database, std::u16string_view dataSource) {
  database.VortaOpen(dataSource, 8, false, true);
}

}  // namespace

std::string BackendName(Backend backend) { return backend == Backend::Sqlite ? "sqlite" : "postgres"; }

std::string BackendTestName(const ::testing::TestParamInfo<Backend>& info) { return BackendName(info.param); }

HostDatabaseEnvironment::HostDatabaseEnvironment() { g_environment = this; }

HostDatabaseEnvironment::~HostDatabaseEnvironment() { g_environment = nullptr; }

void HostDatabaseEnvironment::SetUp() {
  // mkdtemp replaces the trailing XXXXXX in place, so afterwards pattern names the created folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "talkgate-hostdb-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_folder = pattern;
  // The port is chosen once, because the vorta_pg entry written next already names it and the
  // server started later must listen there.
  m_postgresPort = FreeLoopbackPort();

  // SetUp never creates the "absent" subfolder, so vorta_nofile always points at a file in a
  // missing folder.
  WriteOdbcFolder(m_folder, {SqliteDataSource{"vorta", m_folder / "vorta.sqlite"},
                             PostgresDataSource{"vorta_pg", m_postgresPort, kPostgresDatabase},
                             SqliteDataSource{"vorta_nofile", m_folder / "absent" / "vorta.sqlite"}});
  UseOdbcFolder(m_folder);
}

void HostDatabaseEnvironment::TearDown() {
  // Stops the server first, since its destructor runs the stop script on a cluster folder of its
  // own, and only then removes the ODBC folder.
  m_postgres.reset();
  ::unsetenv("ODBCSYSINI");
  ::unsetenv("ODBCINI");
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::u16string HostDatabaseEnvironment::FreshHostDatabase(Backend backend) {
  std::u16string dataSource;
  if (backend == Backend::Sqlite) {
    // Every SQLite request uses the same file path under the folder.
    CreateSqliteFile(m_folder / "vorta.sqlite");
    dataSource = u"vorta";
  } else {
    RecreatePostgresDatabase();
    dataSource = u"vorta_pg";
  }
  // bLogErrors false, so a failed open is thrown without being written to VortaError.log.
  CVrtDatabase database(u"HostDatabaseEnvironment", false);
  OpenOrThrow(database, dataSource);
  CreateHostTables(database);
  return dataSource;
}

void HostDatabaseEnvironment::RecreatePostgresDatabase() {
  if (!m_postgres) {
    m_postgres = std::make_unique<PostgresCluster>(m_postgresPort, kPostgresDatabase);
    // A newly started cluster already holds the empty database, so there is nothing to drop.
    return;  // just created, still empty
  }
  CVrtDatabase maintenance(u"HostDatabaseEnvironment", false);
  // Connects to the server's "postgres" database, because the test database cannot be dropped from
  // a session connected to it.
  OpenOrThrow(maintenance, u"Driver=PostgreSQL Unicode;Servername=127.0.0.1;Port=" +
                               win32::utf8_to_utf16(std::to_string(m_postgresPort)) +
                               u";Database=postgres;Username=postgres");
  const std::u16string database = win32::utf8_to_utf16(kPostgresDatabase);
  // WITH (FORCE) ends other sessions still connected to the database, so leftover connections
  // cannot make the drop fail.
  maintenance.ExecuteSQL(u"DROP DATABASE IF EXISTS " + database + u" WITH (FORCE)");
  maintenance.ExecuteSQL(u"CREATE DATABASE " + database);
}

HostDatabaseEnvironment& HostDatabases() {
  // Throws when no HostDatabaseEnvironment has been constructed or the last one was destroyed.
  if (g_environment == nullptr) throw std::logic_error("HostDatabaseEnvironment is not registered");
  return *g_environment;
}

std::int64_t QueryInteger(std::u16string_view dataSource, const std::string& query) {
  SQLHENV environment = SQL_NULL_HENV;
  SQLHDBC connection = SQL_NULL_HDBC;
  SQLHSTMT statement = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);

  std::string connect = "DSN=" + win32::utf16_to_utf8(dataSource);
  std::string sql = query;
  SQLBIGINT value = 0;
  SQLLEN indicator = 0;
  // The chain stops at the first failing step. If it stops before the statement handle is
  // allocated, statement stays SQL_NULL_HSTMT, which the check below relies on. A NULL result
  // counts as no answer.
  const bool answered =
      SQL_SUCCEEDED(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS, nullptr,
                                     0, nullptr, SQL_DRIVER_NOPROMPT)) &&
      SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement)) &&
      SQL_SUCCEEDED(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)) &&
      SQL_SUCCEEDED(SQLFetch(statement)) &&
      SQL_SUCCEEDED(SQLGetData(statement, 1, SQL_C_SBIGINT, &value, 0, &indicator)) && indicator != SQL_NULL_DATA;

  if (statement != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, statement);
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  // Every handle has already been freed, so the throw happens only after cleanup.
  if (!answered) throw std::runtime_error("query gave no integer: " + query);
  return static_cast<std::int64_t>(value);
}

}  // namespace hostdb::testing
