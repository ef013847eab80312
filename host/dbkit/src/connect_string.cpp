/*
 * Turns a data source argument into an ODBC connect string. It drops a leading "ODBC;" in any
 * letter case, keeps text containing "=" as it is, and prefixes a bare name with "DSN=".
 */
#include "connect_string.h"

#include "win32/text.h"

namespace dbkit {

std::optional<std::string> ConnectStringFor(std::u16string_view dataSource) {
  constexpr std::u16string_view kOdbcPrefix = u"ODBC;";
  if (dataSource.size() >= kOdbcPrefix.size() &&
      win32::ascii_iequals(dataSource.substr(0, kOdbcPrefix.size()), kOdbcPrefix)) {
    dataSource.remove_prefix(kOdbcPrefix.size());
  }
  // An empty argument, or one that is just "ODBC;", gives no connect string.
  if (dataSource.empty()) return std::nullopt;

  std::string text = win32::utf16_to_utf8(dataSource);
  if (text.find('=') != std::string::npos) return text;
  return "DSN=" + text;
}

}  // namespace dbkit
