/*
 * Writes a folder of ODBC files and points the driver manager at it through the environment.
 * odbcinst.ini always names both drivers. odbc.ini holds one section per data source, in the order
 * given, and each section names its driver by the same constants that head the driver file's
 * sections.
 */
#include "hostdb/odbc_folder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace hostdb {
namespace {

// A data source's Driver= line must match a section header in odbcinst.ini, so both files take
// these names from here.
constexpr const char* kSqliteDriver = "SQLite3";
constexpr const char* kPostgresDriver = "PostgreSQL Unicode";

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::trunc);
  out << text;
  out.close();
  // The stream is checked after close, so a failed open, write or flush all throw.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Section(const SqliteDataSource& source) {
  return "[" + source.m_name + "]\nDriver=" + kSqliteDriver +
         "\nDatabase=" + std::filesystem::absolute(source.m_databaseFile).string() +
         "\nNoCreat=1\n"
         "Timeout=5000\n\n";
}

std::string Section(const PostgresDataSource& source) {
  return "[" + source.m_name + "]\nDriver=" + kPostgresDriver + "\nServername=" + source.m_host +
         "\nPort=" + std::to_string(source.m_port) + "\nDatabase=" + source.m_database +
         "\nUsername=" + source.m_user +
         "\nByteaAsLongVarBinary=1\n\n";
}

}  // namespace

void WriteOdbcFolder(const std::filesystem::path& folder, const std::vector<DataSource>& sources) {
  std::filesystem::create_directories(folder);
  // Plain driver file names resolve in the system's ODBC driver folder.
  WriteFile(folder / "odbcinst.ini", std::string("[") + kSqliteDriver +
                                         "]\nDriver=libsqlite3odbc.so\n\n"
                                         "[" + kPostgresDriver + "]\nDriver=psqlodbcw.so\n");
  std::string dataSources;
  // An empty list writes an empty odbc.ini.
  for (const DataSource& source : sources) dataSources += std::visit([](const auto& s) { return Section(s); }, source);
  WriteFile(folder / "odbc.ini", dataSources);
}

void UseOdbcFolder(const std::filesystem::path& folder) {
  // Absolute paths keep both variables valid after the current directory changes, and the third
  // argument of 1 overwrites any values already set.
  const std::filesystem::path absolute = std::filesystem::absolute(folder);
  ::setenv("ODBCSYSINI", absolute.c_str(), 1);
  ::setenv("ODBCINI", (absolute / "odbc.ini").c_str(), 1);
}

}  // namespace hostdb
