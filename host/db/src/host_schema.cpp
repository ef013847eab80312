/*
 * Creates the host tables over an open connection and makes the empty SQLite file that a NoCreat
 * data source needs. It picks the long binary column type by asking the ODBC driver for its DBMS
 * name. CREATE TABLE IF NOT EXISTS leaves existing tables and their rows as they are, so a second
 * call changes nothing.
 */
#include "hostdb/host_schema.h"

#include <sql.h>
#include <sqlext.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "dbkit/database.h"

namespace hostdb {
namespace {

// Any failed call, or any DBMS name other than PostgreSQL, gives false, so the table gets BLOB.
bool IsPostgres(CVrtDatabase& database) {
  char name[64] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLGetInfo(database.ConnectionHandle(), SQL_DBMS_NAME, name, sizeof name, &length);
  return SQL_SUCCEEDED(rc) && std::string(name) == "PostgreSQL";
}

}  // namespace

void CreateHostTables(CVrtDatabase& database) {
  const std::u16string longBinary = IsPostgres(database) ? u"BYTEA" : u"BLOB";
  database.ExecuteSQL(u"CREATE TABLE IF NOT EXISTS VRTCONFIG ("
                      u"CONFIGNAME VARCHAR(64) PRIMARY KEY, "
                      u"CONFIGVALUE VARCHAR(4000))");
  database.ExecuteSQL(u"CREATE TABLE IF NOT EXISTS PANELTYPE ("
                      u"PANELTYPEID INTEGER PRIMARY KEY, "
                      u"PANELCLASS INTEGER NOT NULL, "
                      u"UI_TYPE INTEGER NOT NULL, "
                      u"NAME VARCHAR(64) NOT NULL, "
                      u"VRT_GUID VARCHAR(64) NOT NULL, "
                      u"PANEL_PROPERTIES " + longBinary + u")");
}

void CreateSqliteFile(const std::filesystem::path& file) {
  // The trunc flag empties a file that already exists.
  std::ofstream created(file, std::ios::trunc | std::ios::binary);
  if (!created) throw std::runtime_error("cannot create " + file.string());
}

}  // namespace hostdb
