#include "odbc.h"

#include <dlfcn.h>

#include <string>

namespace dbkit {

namespace {

// The SQLite driver loads the driver manager's configuration library at every
// connect and unloads it afterwards, dropping the entries that library caches
// (which then show up as leaks). Holding it loaded for the process keeps them.
void KeepConfigurationLibraryLoaded() {
  ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
}

SQLHENV MakeEnvironment() {
  KeepConfigurationLibraryLoaded();
  SQLHENV environment = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
    throw CVrtDbException("SQLAllocHandle(environment) failed", {});
  const SQLRETURN rc = SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    CVrtDbException failure("SQLSetEnvAttr(ODBC version)", ReadDiagnostics(SQL_HANDLE_ENV, environment));
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    throw failure;
  }
  return environment;
}

}  // namespace

SQLHENV ProcessEnvironment() {
  static const SQLHENV environment = MakeEnvironment();  // a failed attempt is retried at the next use
  return environment;
}

std::vector<COdbcDiagnostic> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<COdbcDiagnostic> records;
  for (SQLSMALLINT number = 1;; ++number) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::string message(SQL_MAX_MESSAGE_LENGTH, '\0');
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, number, state, &native,
                                 reinterpret_cast<SQLCHAR*>(message.data()),
                                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<std::size_t>(length) + 1);  // the message was cut; ask again
      rc = SQLGetDiagRec(handleType, handle, number, state, &native, reinterpret_cast<SQLCHAR*>(message.data()),
                         static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    message.resize(static_cast<std::size_t>(length));
    records.push_back({reinterpret_cast<const char*>(state), static_cast<std::int32_t>(native), std::move(message)});
  }
  return records;
}

void ThrowIfFailed(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view operation) {
  if (!SQL_SUCCEEDED(rc)) throw CVrtDbException(operation, ReadDiagnostics(handleType, handle));
}

StatementHandle AllocateStatement(SQLHDBC connection) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  ThrowIfFailed(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement), SQL_HANDLE_DBC, connection,
                "SQLAllocHandle(statement)");
  return StatementHandle(statement);
}

}  // namespace dbkit
