#pragma once
// Table and column names go into SQL text unquoted (quoting would make
// PostgreSQL keep the case the caller happened to use), so they must be plain
// identifiers; anything else is refused before it reaches the driver.

#include <string>
#include <string_view>

namespace dbkit {

/// Letters, digits and '_', not starting with a digit.
bool IsPlainSqlName(std::u16string_view name);

/// The name as UTF-8 for SQL text; throws CVrtDbException unless IsPlainSqlName.
std::string PlainSqlName(std::u16string_view name);

}  // namespace dbkit
