/*
 * Builds a database exception's message from the failed operation and the ODBC diagnostic records,
 * and keeps the records for callers to inspect; SqlState and NativeError read the first record.
 */
#include "dbkit/db_exception.h"

namespace {

std::string Describe(std::string_view operation, const std::vector<COdbcDiagnostic>& diagnostics) {
  std::string text(operation);
  // With no records the message is the operation text alone, e.g. "VortaOpen: no data source name
  // given".
  if (diagnostics.empty()) return text;
  text += " failed: ";
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    if (i > 0) text += "; ";
    const COdbcDiagnostic& record = diagnostics[i];
    // Each record reads as "[state] (native) message", and records are joined by "; ".
    text += '[' + record.m_sqlState + "] (" + std::to_string(record.m_nativeError) + ") " + record.m_message;
  }
  return text;
}

}  // namespace

CVrtDbException::CVrtDbException(std::string_view operation, std::vector<COdbcDiagnostic> diagnostics)
    : CVrtException(Describe(operation, diagnostics)), m_diagnostics(std::move(diagnostics)) {}

// An exception without records reports an empty state and native error 0.
std::string_view CVrtDbException::SqlState() const noexcept {
  return m_diagnostics.empty() ? std::string_view{} : std::string_view{m_diagnostics.front().m_sqlState};
}

std::int32_t CVrtDbException::NativeError() const noexcept {
  return m_diagnostics.empty() ? 0 : m_diagnostics.front().m_nativeError;
}
