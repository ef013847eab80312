#pragma once
// The data source name inside the host's connect text ("ODBC;DSN=vorta;...").

#include <string>
#include <string_view>

namespace panelseed {

/// What follows the first "DSN=" (found without regard to case) up to the next
/// ';' or the end; empty when the text has no "DSN=".
std::u16string DataSourceNameFrom(std::u16string_view connectText);

}  // namespace panelseed
