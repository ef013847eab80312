#pragma once
// ODBC handle ownership and error checking shared by Dbkit's classes.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string_view>
#include <vector>

#include "dbkit/db_exception.h"

namespace dbkit {

template <SQLSMALLINT kHandleType>
struct HandleFree {
  void operator()(SQLHANDLE handle) const noexcept { SQLFreeHandle(kHandleType, handle); }
};

// Disconnecting an unconnected handle only reports 08003, so it is safe to do always.
struct ConnectionFree {
  void operator()(SQLHDBC handle) const noexcept {
    SQLDisconnect(handle);
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
  }
};

using ConnectionHandle = std::unique_ptr<void, ConnectionFree>;
using StatementHandle = std::unique_ptr<void, HandleFree<SQL_HANDLE_STMT>>;

/// The process's ODBC 3 environment, made at first use and kept until exit
/// (as the platform's database classes keep theirs): freeing the last
/// environment makes the driver manager unload the drivers and its own
/// configuration library, whose cached entries then show up as leaks.
/// Throws CVrtDbException when it cannot be made.
SQLHENV ProcessEnvironment();

std::vector<COdbcDiagnostic> ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

/// Throws CVrtDbException with the handle's diagnostics unless rc reports success.
void ThrowIfFailed(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, std::string_view operation);

StatementHandle AllocateStatement(SQLHDBC connection);

}  // namespace dbkit
