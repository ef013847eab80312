#pragma once
// Turns what callers hand VortaOpen into what SQLDriverConnect accepts.

#include <optional>
#include <string>
#include <string_view>

namespace dbkit {

/// "vorta" -> "DSN=vorta"; "ODBC;DSN=vorta;UID=x" -> "DSN=vorta;UID=x" (the
/// platform's "ODBC;" prefix is not understood by the driver manager); any
/// other text with '=' is taken as a connect string. Empty -> none: an empty
/// DSN would silently select the driver manager's default data source.
std::optional<std::string> ConnectStringFor(std::u16string_view dataSource);

}  // namespace dbkit
