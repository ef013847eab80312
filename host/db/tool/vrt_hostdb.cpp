// vrt-hostdb: creates a host database for the demo and manual runs.
//
//   vrt-hostdb sqlite <odbc-folder> <database-file> [<dsn>]
//   vrt-hostdb postgres <odbc-folder> <port> [<dsn> [<database>]]
//
// Writes the ODBC folder with one data source (default name "vorta"), creates
// the host tables in the database (a SQLite file is created; a PostgreSQL
// database on 127.0.0.1 must exist, see pg-cluster.sh) and prints the
// environment that selects the folder.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "dbkit/database.h"
#include "hostdb/host_schema.h"
#include "hostdb/odbc_folder.h"
#include "win32/text.h"

namespace {

constexpr const char* kUsage =
    "usage: vrt-hostdb sqlite <odbc-folder> <database-file> [<dsn>]\n"
    "       vrt-hostdb postgres <odbc-folder> <port> [<dsn> [<database>]]\n";

std::uint16_t ParsePort(const std::string& text) {
  const unsigned long port = std::stoul(text);
  if (port == 0 || port > 65535) throw std::out_of_range("port out of range: " + text);
  return static_cast<std::uint16_t>(port);
}

int CreateHostDatabase(const std::vector<std::string>& arguments) {
  const std::string& kind = arguments[0];
  const std::filesystem::path folder = arguments[1];
  std::string dataSourceName = "vorta";

  if (kind == "sqlite" && arguments.size() <= 4) {
    if (arguments.size() == 4) dataSourceName = arguments[3];
    const std::filesystem::path file = std::filesystem::absolute(arguments[2]);
    hostdb::CreateSqliteFile(file);
    hostdb::WriteOdbcFolder(folder, {hostdb::SqliteDataSource{dataSourceName, file}});
  } else if (kind == "postgres" && arguments.size() <= 5) {
    hostdb::PostgresDataSource source{dataSourceName, ParsePort(arguments[2])};
    if (arguments.size() >= 4) source.m_name = dataSourceName = arguments[3];
    if (arguments.size() == 5) source.m_database = arguments[4];
    hostdb::WriteOdbcFolder(folder, {source});
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }

  hostdb::UseOdbcFolder(folder);
  CVrtDatabase database(u"vrt-hostdb", false);
  database.VortaOpen(win32::utf8_to_utf16(dataSourceName), 8, false, true);
  hostdb::CreateHostTables(database);

  const std::filesystem::path absolute = std::filesystem::absolute(folder);
  std::printf("ODBCSYSINI=%s ODBCINI=%s\n", absolute.c_str(), (absolute / "odbc.ini").c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return CreateHostDatabase(arguments);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vrt-hostdb: %s\n", e.what());
    return 1;
  }
}
