#pragma once
// The host tables the add-on installer relies on, in SQLite or PostgreSQL:
//
//   VRTCONFIG  (CONFIGNAME VARCHAR(64) PRIMARY KEY, CONFIGVALUE VARCHAR(4000))
//   PANELTYPE  (PANELTYPEID INTEGER PRIMARY KEY, PANELCLASS INTEGER NOT NULL,
//               UI_TYPE INTEGER NOT NULL, NAME VARCHAR(64) NOT NULL,
//               VRT_GUID VARCHAR(64) NOT NULL, PANEL_PROPERTIES BLOB | BYTEA)
//
// Names are unquoted, so PostgreSQL keeps them in lower case.

#include <filesystem>

class CVrtDatabase;

namespace hostdb {

/// Creates the tables that are missing.
void CreateHostTables(CVrtDatabase& database);

/// Creates an empty SQLite database (a file of length zero), which a data
/// source with NoCreat=1 needs before the first connect.
void CreateSqliteFile(const std::filesystem::path& file);

}  // namespace hostdb
