/*
 * Moves values between CVrtField and ODBC statements. For reading, FieldKindFor picks a field kind
 * from a result column's SQL type, and ReadColumn clears the field, reads the column with
 * SQLGetData in the matching C type, then marks the field clean. For writing, BindFields binds
 * each field as an input parameter in order. Each binding points ODBC at the field's own storage
 * and at one indicator per field, so neither may move before the statement executes.
 */
#include "column_io.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <string>

#include "odbc.h"

namespace dbkit {
namespace {

// Reads a column of any length in pieces: SQLGetData reports how much is left
// (or SQL_NO_TOTAL) and returns SQL_SUCCESS with the last piece.
// Returns false when the column is NULL.
template <class Unit, SQLSMALLINT kCType, class Out>
bool ReadInPieces(SQLHSTMT statement, SQLUSMALLINT number, Out& out) {
  // Text pieces end in a terminator that is not part of the data.
  constexpr std::size_t kTerminatorUnits = kCType == SQL_C_WCHAR ? 1 : 0;
  // Each piece holds 2048 bytes for text and 1024 bytes for binary.
  std::array<Unit, 1024> piece{};
  constexpr auto kPieceBytes = static_cast<SQLLEN>(sizeof piece);
  for (;;) {
    SQLLEN remaining = 0;
    const SQLRETURN rc = SQLGetData(statement, number, kCType, piece.data(), kPieceBytes, &remaining);
    // Nothing more to return; whatever was gathered counts as a non-NULL value.
    if (rc == SQL_NO_DATA) return true;
    ThrowIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLGetData");
    if (remaining == SQL_NULL_DATA) return false;
    // For text, one unit of the 2048 bytes is the terminator, leaving 2046 usable. With 3000 bytes
    // left, the piece is full and 1023 units are kept. The next call reports 954 bytes, keeps 477
    // units and returns SQL_SUCCESS.
    const bool pieceIsFull = remaining == SQL_NO_TOTAL || remaining > kPieceBytes - static_cast<SQLLEN>(kTerminatorUnits * sizeof(Unit));
    const std::size_t units = pieceIsFull ? piece.size() - kTerminatorUnits : static_cast<std::size_t>(remaining) / sizeof(Unit);
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(units));
    // SQL_SUCCESS_WITH_INFO means the column was cut short and more pieces follow.
    if (rc == SQL_SUCCESS) return true;
  }
}

// A fixed-size C type, so the buffer length of 0 is ignored. On NULL the field keeps the empty
// value Clear gave it.
void ReadLong(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field) {
  SQLINTEGER value = 0;
  SQLLEN indicator = 0;
  ThrowIfFailed(SQLGetData(statement, number, SQL_C_SLONG, &value, 0, &indicator), SQL_HANDLE_STMT, statement,
                "SQLGetData");
  if (indicator != SQL_NULL_DATA) field.Long() = static_cast<std::int32_t>(value);
}

// On NULL the optional stays empty.
void ReadText(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field) {
  std::u16string text;
  if (ReadInPieces<char16_t, SQL_C_WCHAR>(statement, number, text)) field.Text() = std::move(text);
}

// A binary field's NULL state is a separate flag that Clear left set, so a non-NULL read must
// clear it explicitly.
void ReadBinary(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field) {
  std::vector<std::uint8_t> bytes;
  if (ReadInPieces<std::uint8_t, SQL_C_BINARY>(statement, number, bytes)) {
    field.Binary().m_data = std::move(bytes);
    field.SetNull(false);
  }
}

// ODBC wants a data pointer even for an empty value.
std::uint8_t g_emptyValue = 0;

void BindField(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field, SQLLEN& indicator) {
  SQLSMALLINT cType = SQL_C_SLONG;
  SQLSMALLINT sqlType = SQL_INTEGER;
  // A NULL or empty value still passes this non-null pointer.
  SQLPOINTER data = &g_emptyValue;
  SQLLEN bytes = 0;
  switch (field.Kind()) {
    case FieldKind::Long:
      // A Long binds the optional's own int; the byte length stays 0 because SQL_C_SLONG has a
      // fixed size.
      if (field.Long()) data = &*field.Long();
      break;
    case FieldKind::Text:
      cType = SQL_C_WCHAR;
      sqlType = SQL_WVARCHAR;
      if (field.Text()) {
        data = field.Text()->data();
        bytes = static_cast<SQLLEN>(field.Text()->size() * sizeof(char16_t));
      }
      break;
    case FieldKind::LongBinary:
      cType = SQL_C_BINARY;
      sqlType = SQL_LONGVARBINARY;
      // An empty vector's data() can be null, so an empty binary value keeps g_emptyValue.
      if (!field.Binary().m_data.empty()) data = field.Binary().m_data.data();
      bytes = static_cast<SQLLEN>(field.Binary().m_data.size());
      break;
  }
  // For example, the text "AB" gives bytes 4 and indicator 4, while a NULL field gives
  // SQL_NULL_DATA whatever bytes is.
  indicator = field.IsNull() ? SQL_NULL_DATA : bytes;
  // The declared column size is the byte length raised to at least 1, so empty and NULL values
  // still declare a positive size.
  const auto columnSize = static_cast<SQLULEN>(std::max<SQLLEN>(bytes, 1));
  ThrowIfFailed(SQLBindParameter(statement, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, 0, data, bytes,
                                 &indicator),
                SQL_HANDLE_STMT, statement, "SQLBindParameter");
}

}  // namespace

// Every integer type, including BIGINT and BIT, becomes a Long field and is read as a 32-bit
// SQL_C_SLONG.
FieldKind FieldKindFor(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
      return FieldKind::Long;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return FieldKind::LongBinary;
    default:
      return FieldKind::Text;  // the driver converts anything else to text
  }
}

void ReadColumn(SQLHSTMT statement, SQLUSMALLINT number, CVrtField& field) {
  // The readers assign only non-NULL values, so clearing first is what leaves a NULL column NULL.
  field.Clear();
  switch (field.Kind()) {
    case FieldKind::Long: ReadLong(statement, number, field); break;
    case FieldKind::Text: ReadText(statement, number, field); break;
    case FieldKind::LongBinary: ReadBinary(statement, number, field); break;
  }
  field.MarkClean();
}

void BindFields(SQLHSTMT statement, const std::vector<CVrtField*>& fields, std::vector<SQLLEN>& indicators) {
  // Sized before any binding, so the indicator addresses passed to ODBC stay fixed.
  indicators.assign(fields.size(), 0);
  for (std::size_t i = 0; i < fields.size(); ++i)
    BindField(statement, static_cast<SQLUSMALLINT>(i + 1), *fields[i], indicators[i]);
}

}  // namespace dbkit
