#pragma once
// CVrtDbException: how Dbkit reports a failure of the database layer.
// It carries the ODBC diagnostic records of the failed call (SQLSTATE, the
// driver's native code and message), first record first. Failures Dbkit finds
// itself (an unknown column, a write on a read-only database) carry none.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reskit/vrt_exception.h"

struct COdbcDiagnostic {
  std::string m_sqlState;
  std::int32_t m_nativeError = 0;
  std::string m_message;
};

class CVrtDbException : public CVrtException {
 public:
  /// what() reads "<operation> failed: [<SQLSTATE>] (<native>) <message>; ...".
  CVrtDbException(std::string_view operation, std::vector<COdbcDiagnostic> diagnostics);

  const std::vector<COdbcDiagnostic>& Diagnostics() const noexcept { return m_diagnostics; }
  /// The first record's SQLSTATE; empty when there is no record.
  std::string_view SqlState() const noexcept;
  /// The first record's native code; 0 when there is no record.
  std::int32_t NativeError() const noexcept;

 private:
  std::vector<COdbcDiagnostic> m_diagnostics;
};
