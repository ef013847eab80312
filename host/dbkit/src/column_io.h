#pragma once
// Moving field values between CVrtField and ODBC: reading a fetched row's
// columns, and binding fields as statement parameters.

#include <sql.h>

#include <vector>

#include "dbkit/field.h"

namespace dbkit {

/// The kind of field a result column of this SQL type is read into.
FieldKind FieldKindFor(SQLSMALLINT sqlType);

/// Reads column `number` (1-based) of the fetched row into field and marks it clean.
void ReadColumn(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field);

/// Binds fields as parameters 1..n. The fields and the indicators must stay
/// in place until the statement has run; `indicators` is resized here.
void BindFields(SQLHSTMT statement, const std::vector<CVrtField*>& fields, std::vector<SQLLEN>& indicators);

}  // namespace dbkit
