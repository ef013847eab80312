/*
 * Wraps one ODBC connection to the host database and tracks the recordsets that use it. VortaOpen
 * turns the caller's data source into a connect string and connects through Connect. On failure it
 * either throws or logs and returns a failure result. TableExists and ExecuteSQL each allocate a
 * short-lived statement on the open connection, behind the RequireConnection and RequireWritable
 * guards. Recordsets register through Attach and leave through Detach, so Close can shut them
 * before the connection handle is released.
 */
#include "dbkit/database.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "connect_string.h"
#include "dbkit/multi_filter_recordset.h"
#include "logkit/logger.h"
#include "odbc.h"
#include "win32/text.h"

using dbkit::ThrowIfFailed;

// Kept behind a pointer so that a null m_connection means the database is closed; ConnectionHandle
// and RequireConnection both rely on that.
struct CVrtDatabase::Connection {
  dbkit::ConnectionHandle m_connection;
};

CVrtDatabase::CVrtDatabase(std::u16string_view name, bool bLogErrors) : m_name(name), m_bLogErrors(bLogErrors) {}

CVrtDatabase::~CVrtDatabase() { Close(); }

CResult CVrtDatabase::VortaOpen(std::u16string_view dataSource, std::int32_t loginTimeoutSeconds, bool bReadOnly,
                                bool bThrowOnFailure) {
  // Any earlier connection and its recordsets go first, so a failed reopen leaves the database
  // closed rather than on the old connection.
  Close();
  try {
    const std::optional<std::string> connectString = dbkit::ConnectStringFor(dataSource);
    // Thrown into the catch below, so an empty or bare "ODBC;" source fails like any other open:
    // it honours bThrowOnFailure and is logged.
    if (!connectString) throw CVrtDbException("VortaOpen: no data source name given", {});
    m_connection = Connect(*connectString, loginTimeoutSeconds, bReadOnly);
    // Set only after the connection succeeds; on failure Close has already reset it to false.
    m_bReadOnly = bReadOnly;
    return CResult{CResult::kSuccess};
  } catch (const CVrtDbException& failure) {
    if (bThrowOnFailure) throw;
    if (m_bLogErrors) {
      // An unnamed database logs under "Dbkit", which the failed-open tests check for.
      const std::u16string source = m_name.empty() ? u"Dbkit" : m_name;
      CLogger::LogError(u"VortaError.log", CResult{CResult::kFailure}, source, __LINE__, &failure,
                        u"Cannot open the host database", false);
    }
    return CResult{CResult::kFailure};
  }
}

void* CVrtDatabase::ConnectionHandle() const noexcept {
  return m_connection ? m_connection->m_connection.get() : nullptr;
}

bool CVrtDatabase::TableExists(std::u16string_view table, bool bIncludeViews) const {
  const SQLHDBC connection = RequireConnection("TableExists");
  const std::string wanted = win32::utf16_to_utf8(table);
  const std::string types = bIncludeViews ? "TABLE,VIEW" : "TABLE";

  // The name is a LIKE pattern to SQLTables and its case handling differs by
  // driver (PostgreSQL finds an upper-case name only exactly or folded to lower
  // case), so ask for the name as given and folded, and compare what comes back.
  std::vector<std::u16string> candidates{std::u16string(table), win32::ascii_lower(table)};
  // Upper-casing covers drivers that fold unquoted names to upper case; only ASCII letters change,
  // matching the ascii_iequals comparison below.
  std::u16string upper(table);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; });
  candidates.push_back(std::move(upper));
  // Sorting and then dropping duplicates queries each distinct spelling once: "VrtConfig" gives
  // three patterns, while "VRTCONFIG" gives only two (itself and "vrtconfig").
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  for (const std::u16string& candidate : candidates) {
    // A fresh statement per pattern, freed at the end of each pass, so no open cursor is left
    // behind for the next SQLTables call.
    const dbkit::StatementHandle statement = dbkit::AllocateStatement(connection);
    std::string pattern = win32::utf16_to_utf8(candidate);
    ThrowIfFailed(SQLTables(statement.get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(pattern.data()),
                            SQL_NTS, reinterpret_cast<SQLCHAR*>(const_cast<char*>(types.c_str())), SQL_NTS),
                  SQL_HANDLE_STMT, statement.get(), "SQLTables");
    for (;;) {
      const SQLRETURN rc = SQLFetch(statement.get());
      if (rc == SQL_NO_DATA) break;
      ThrowIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLFetch(SQLTables)");
      char name[256] = {};
      SQLLEN length = 0;
      ThrowIfFailed(SQLGetData(statement.get(), 3, SQL_C_CHAR, name, sizeof name, &length), SQL_HANDLE_STMT,
                    statement.get(), "SQLGetData(TABLE_NAME)");
      // Column 3 of the SQLTables result is TABLE_NAME. The exact, case-blind comparison rejects
      // rows that matched only as a LIKE pattern, so "VRTCONFI_" or "PANEL%" does not report
      // VRTCONFIG or PANELTYPE.
      if (length != SQL_NULL_DATA && win32::ascii_iequals(win32::utf8_to_utf16(name), table)) return true;
    }
  }
  return false;
}

void CVrtDatabase::ExecuteSQL(std::u16string_view statementText) {
  const SQLHDBC connection = RequireConnection("ExecuteSQL");
  RequireWritable("ExecuteSQL");
  const dbkit::StatementHandle statement = dbkit::AllocateStatement(connection);
  std::string text = win32::utf16_to_utf8(statementText);
  const SQLRETURN rc = SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  // SQL_NO_DATA is not a failure here: ODBC 3 returns it for a searched UPDATE or DELETE that
  // touches no rows.
  if (rc != SQL_NO_DATA) ThrowIfFailed(rc, SQL_HANDLE_STMT, statement.get(), "SQLExecDirect");
}

void CVrtDatabase::Close() noexcept {
  // Closing the connection frees its statements, so the recordsets let go of theirs first.
  while (!m_openRecordsets.empty()) m_openRecordsets.back()->Close();
  m_connection.reset();
  m_bReadOnly = false;
}

void* CVrtDatabase::RequireConnection(std::string_view operation) const {
  if (!m_connection) throw CVrtDbException(std::string(operation) + ": the database is not open", {});
  return m_connection->m_connection.get();
}

void CVrtDatabase::RequireWritable(std::string_view operation) const {
  if (m_bReadOnly) throw CVrtDbException(std::string(operation) + ": the database is open read-only", {});
}

void CVrtDatabase::Attach(CMultiFilterRecordset* recordset) { m_openRecordsets.push_back(recordset); }

void CVrtDatabase::Detach(CMultiFilterRecordset* recordset) noexcept {
  // Removes every entry equal to the pointer; a pointer that was never attached is ignored.
  std::erase(m_openRecordsets, recordset);
}

std::unique_ptr<CVrtDatabase::Connection> CVrtDatabase::Connect(const std::string& connectString,
                                                                std::int32_t loginTimeoutSeconds, bool bReadOnly) {
  auto result = std::make_unique<Connection>();

  const SQLHENV environment = dbkit::ProcessEnvironment();
  SQLHDBC connection = SQL_NULL_HDBC;
  ThrowIfFailed(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection), SQL_HANDLE_ENV, environment,
                "SQLAllocHandle(connection)");
  // Owned from here on, so a throw from any later step disconnects and frees the handle instead of
  // leaking it.
  dbkit::ConnectionHandle owned(connection);

  // A zero or negative timeout leaves the driver's default in place.
  if (loginTimeoutSeconds > 0) {
    // ODBC passes integer attributes through the pointer argument, hence the cast via intptr_t.
    ThrowIfFailed(SQLSetConnectAttr(connection, SQL_ATTR_LOGIN_TIMEOUT,
                                    reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(loginTimeoutSeconds)), 0),
                  SQL_HANDLE_DBC, connection, "SQLSetConnectAttr(login timeout)");
  }
  if (bReadOnly) {
    // Only a hint to the driver, which may ignore it; Dbkit enforces read-only itself.
    SQLSetConnectAttr(connection, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  }

  // SQLDriverConnect takes a non-const buffer, so the text is copied rather than casting away
  // const from the argument.
  std::string text = connectString;
  ThrowIfFailed(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                 nullptr, SQL_DRIVER_NOPROMPT),
                SQL_HANDLE_DBC, connection, "SQLDriverConnect");
  result->m_connection = std::move(owned);
  return result;
}
