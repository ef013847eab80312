#pragma once
// The project's own ODBC configuration: a folder holding odbcinst.ini (the
// drivers) and odbc.ini (the data sources), used instead of /etc and the
// user's ~/.odbc.ini by pointing ODBCSYSINI and ODBCINI at it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace hostdb {

/// A SQLite database file through the "SQLite3" driver. The file must exist:
/// the data source says NoCreat=1 so that a wrong path fails instead of
/// quietly creating an empty database.
struct SqliteDataSource {
  std::string m_name;
  std::filesystem::path m_databaseFile;  // made absolute when written
};

/// A PostgreSQL database through the "PostgreSQL Unicode" driver, with long
/// binary columns (bytea) exchanged as bytes.
struct PostgresDataSource {
  std::string m_name;
  std::uint16_t m_port = 5432;
  std::string m_database = "vorta";
  std::string m_host = "127.0.0.1";
  std::string m_user = "postgres";
};

using DataSource = std::variant<SqliteDataSource, PostgresDataSource>;

/// Writes <folder>/odbcinst.ini and <folder>/odbc.ini, replacing both.
void WriteOdbcFolder(const std::filesystem::path& folder, const std::vector<DataSource>& sources);

/// Points this process's driver manager at the folder's files. Call before the
/// first connection, while no other thread reads the environment. The driver
/// manager caches what it reads from the files for 20 seconds per process, so
/// a process declares every data source it will use before it connects, and
/// keeps to one folder.
void UseOdbcFolder(const std::filesystem::path& folder);

}  // namespace hostdb
