#pragma once
// CVrtDatabase: one connection to the host database through unixODBC.
//
// VortaOpen takes a data source name ("vorta"), or a connect string with or
// without the platform's "ODBC;" prefix. Whether the open worked is seen from
// ConnectionHandle() afterwards; the returned CResult says the same. A failed
// open that is not thrown is written to "VortaError.log" with the driver's
// diagnostics, unless the object was constructed with bLogErrors false.
//
// Recordsets opened on the database must not outlive it; Close() closes them
// first. Not thread-safe: one thread uses a database and its recordsets at a
// time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reskit/result.h"

class CMultiFilterRecordset;

class CVrtDatabase {
 public:
  /// name identifies the database in log entries ("Dbkit" when empty).
  explicit CVrtDatabase(std::u16string_view name = {}, bool bLogErrors = true);
  ~CVrtDatabase();
  CVrtDatabase(const CVrtDatabase&) = delete;
  CVrtDatabase& operator=(const CVrtDatabase&) = delete;

  /// Connects, closing any earlier connection first. loginTimeoutSeconds 0 keeps
  /// the driver's default. bReadOnly makes Dbkit refuse every write (and asks
  /// the driver for a read-only connection). bThrowOnFailure throws the failure
  /// as CVrtDbException instead of returning CResult::kFailure.
  CResult VortaOpen(std::u16string_view dataSource, std::int32_t loginTimeoutSeconds, bool bReadOnly,
                    bool bThrowOnFailure);

  /// The ODBC connection handle (an SQLHDBC); null while not connected. Typed
  /// void* so that this header does not bring in the ODBC headers' macros.
  void* ConnectionHandle() const noexcept;
  bool IsReadOnly() const noexcept { return m_bReadOnly; }

  /// Whether a table (with bIncludeViews, also a view) of that name exists; the
  /// name is compared without regard to case, as the catalog may fold it.
  bool TableExists(std::u16string_view table, bool bIncludeViews) const;

  /// Runs one statement that returns no rows (DDL, INSERT, DELETE, ...).
  void ExecuteSQL(std::u16string_view statement);

  void Close() noexcept;

 private:
  friend class CMultiFilterRecordset;  // registers its open cursor
  struct Connection;

  static std::unique_ptr<Connection> Connect(const std::string& connectString, std::int32_t loginTimeoutSeconds,
                                             bool bReadOnly);
  void* RequireConnection(std::string_view operation) const;
  void RequireWritable(std::string_view operation) const;
  void Attach(CMultiFilterRecordset* recordset);
  void Detach(CMultiFilterRecordset* recordset) noexcept;

  std::u16string m_name;
  bool m_bLogErrors;
  bool m_bReadOnly = false;
  std::unique_ptr<Connection> m_connection;
  std::vector<CMultiFilterRecordset*> m_openRecordsets;
};
