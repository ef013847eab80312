/*
 * Runs a SELECT on one table with equality filters bound as parameters, keeps the current row in a
 * field list, and inserts new rows. OpenSelect builds the statement, binds the filter texts,
 * describes the result columns into fields, registers with the database and fetches the first row;
 * MoveNext fetches the next one. AddNew saves the current row and clears the fields, and Update
 * inserts the changed ones and restores the saved row. Close releases the statement and
 * unregisters, and the database calls it before dropping its connection.
 */
#include "dbkit/multi_filter_recordset.h"

#include <stdexcept>
#include <utility>

#include "column_io.h"
#include "dbkit/database.h"
#include "odbc.h"
#include "sql_name.h"
#include "win32/text.h"

using dbkit::ThrowIfFailed;

// Exists only while the recordset is open; a null cursor means closed.
struct CMultiFilterRecordset::Cursor {
  dbkit::StatementHandle m_statement;
  std::vector<SQLLEN> m_filterIndicators;  // bound to the filter parameters while the cursor lives
};

// The table name is checked here, so a name that is not a plain identifier throws before any SQL
// is built.
CMultiFilterRecordset::CMultiFilterRecordset(std::u16string_view table, CVrtDatabase& database)
    : m_database(database), m_table(dbkit::PlainSqlName(table)) {}

CMultiFilterRecordset::~CMultiFilterRecordset() { Close(); }

void CMultiFilterRecordset::AddFilterText(std::u16string_view column, std::u16string_view text,
                                          FilterComparison comparison, FilterJoin join, std::int32_t maxLength,
                                          bool bIgnoreCase) {
  if (comparison != FilterComparison::Equal) throw std::invalid_argument("AddFilterText: unknown comparison");
  // The length counts UTF-16 code units; a non-positive maxLength refuses every text.
  if (maxLength <= 0 || text.size() > static_cast<std::size_t>(maxLength)) {
    throw CVrtDbException("AddFilterText: the text for " + win32::utf16_to_utf8(column) + " is longer than " +
                              std::to_string(maxLength) + " characters",
                          {});
  }
  // The text is kept as a text field so it can be bound as a parameter like any column value.
  Filter filter{dbkit::PlainSqlName(column), CVrtField(std::u16string(column), FieldKind::Text), join, bIgnoreCase};
  filter.m_text.Text() = std::u16string(text);
  m_filters.push_back(std::move(filter));
}

bool CMultiFilterRecordset::IsOpen() const noexcept { return m_cursor != nullptr; }

void CMultiFilterRecordset::MoveNext() {
  RequireOpen("MoveNext");
  if (m_bAdding) throw std::logic_error("MoveNext: a new row is being added");
  // At the end of the rows MoveNext does nothing, and the fields stay cleared.
  if (!m_bEOF) FetchRow();
}

void CMultiFilterRecordset::AddNew() {
  RequireOpen("AddNew");
  if (m_bAdding) return;  // already on the new row
  // The current row is kept so Update can put it back. Clear marks every field clean, so only
  // columns assigned afterwards count as changed.
  m_recordBeforeAddNew = m_fields;
  for (CVrtField& field : m_fields) field.Clear();
  m_bAdding = true;
}

void CMultiFilterRecordset::Update() {
  RequireOpen("Update");
  if (!m_bAdding) throw std::logic_error("Update: no new row; call AddNew first");
  if (m_database.IsReadOnly()) throw CVrtDbException("Update: the database is open read-only", {});

  std::vector<CVrtField*> written;
  std::string columns;
  std::string markers;
  // Only changed fields are inserted, leaving the rest to the table's defaults. With PANELTYPEID
  // and NAME set, the text is "INSERT INTO PANELTYPE (PANELTYPEID, NAME) VALUES (?, ?)"; with
  // nothing set, DEFAULT VALUES is used.
  for (CVrtField& field : m_fields) {
    if (!field.IsChanged()) continue;
    columns += (written.empty() ? "" : ", ") + win32::utf16_to_utf8(field.Name());
    markers += written.empty() ? "?" : ", ?";
    written.push_back(&field);
  }
  std::string sql = written.empty() ? "INSERT INTO " + m_table + " DEFAULT VALUES"
                                    : "INSERT INTO " + m_table + " (" + columns + ") VALUES (" + markers + ")";

  const dbkit::StatementHandle statement = dbkit::AllocateStatement(m_database.ConnectionHandle());
  std::vector<SQLLEN> indicators;
  // Parameters are bound in the order of written, which matches the order of the markers.
  dbkit::BindFields(statement.get(), written, indicators);
  ThrowIfFailed(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT,
                statement.get(), "INSERT INTO " + m_table);

  // Reached only after a successful insert; if anything above throws, the recordset stays on the
  // new row and Update can be retried.
  m_fields = std::move(m_recordBeforeAddNew);
  m_recordBeforeAddNew.clear();
  m_bAdding = false;
}

void CMultiFilterRecordset::Close() noexcept {
  // Closing twice does nothing, which lets both the destructor and the database call it.
  if (!m_cursor) return;
  m_cursor.reset();
  m_fields.clear();
  m_recordBeforeAddNew.clear();
  m_bEOF = true;
  m_bAdding = false;
  // Detach comes after the state is reset; the database's Close loop depends on this removal.
  m_database.Detach(this);
}

void CMultiFilterRecordset::OpenSelect(std::string_view columnList) {
  if (m_cursor) throw std::logic_error("Open: the recordset is already open");
  const SQLHDBC connection = m_database.ConnectionHandle();
  if (connection == SQL_NULL_HDBC) throw CVrtDbException("Open " + m_table + ": the database is not open", {});

  // Built locally and moved in only at the end, so a throw leaves the recordset closed and
  // unattached, with the statement freed.
  auto cursor = std::make_unique<Cursor>();
  cursor->m_statement = dbkit::AllocateStatement(connection);
  const SQLHSTMT statement = cursor->m_statement.get();

  std::vector<CVrtField*> filterTexts;
  for (Filter& filter : m_filters) filterTexts.push_back(&filter.m_text);
  // Bound before the SQL is built; WhereClause emits one marker per filter, in the same order as
  // filterTexts.
  dbkit::BindFields(statement, filterTexts, cursor->m_filterIndicators);
  // Executed directly rather than prepared: the PostgreSQL driver leaks a
  // prepared statement whose execution fails.
  std::string sql = "SELECT " + std::string(columnList) + " FROM " + m_table + WhereClause();
  ThrowIfFailed(SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT, statement,
                "SELECT from " + m_table);

  SQLSMALLINT columnCount = 0;
  ThrowIfFailed(SQLNumResultCols(statement, &columnCount), SQL_HANDLE_STMT, statement, "SQLNumResultCols");
  std::vector<CVrtField> fields;
  for (SQLUSMALLINT number = 1; number <= columnCount; ++number) {
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    ThrowIfFailed(SQLDescribeCol(statement, number, name, sizeof name, &nameLength, &sqlType, &size, &digits, &nullable),
                  SQL_HANDLE_STMT, statement, "SQLDescribeCol");
    // Each column's kind follows its SQL type. Names are kept as the driver reports them, and
    // FindField matches them case-blind.
    fields.emplace_back(win32::utf8_to_utf16(reinterpret_cast<const char*>(name)), dbkit::FieldKindFor(sqlType));
  }

  m_cursor = std::move(cursor);
  m_fields = std::move(fields);
  m_database.Attach(this);
  // Positions on the first row, or at EOF with cleared fields when nothing matched.
  FetchRow();
}

CVrtField& CMultiFilterRecordset::FindField(std::u16string_view column) {
  // Reuses the const lookup and then casts away const, which is valid because this object is
  // non-const.
  return const_cast<CVrtField&>(std::as_const(*this).FindField(column));
}

const CVrtField& CMultiFilterRecordset::FindField(std::u16string_view column) const {
  RequireOpen("column access");
  for (const CVrtField& field : m_fields) {
    // The first ASCII case-blind match wins.
    if (win32::ascii_iequals(field.Name(), column)) return field;
  }
  throw CVrtDbException(m_table + " has no column " + win32::utf16_to_utf8(column), {});
}

std::string CMultiFilterRecordset::WhereClause() const {
  std::string condition;
  for (const Filter& filter : m_filters) {
    // UPPER on both sides makes the comparison case-blind in SQL.
    const std::string test = filter.m_bIgnoreCase ? "UPPER(" + filter.m_column + ") = UPPER(?)" : filter.m_column + " = ?";
    if (condition.empty()) {
      condition = test;
    } else {
      // Each new filter wraps everything before it, so joins apply left to right. A, then B with
      // Or, then C with And gives "((A = ?) OR B = ?) AND C = ?". The first filter's join is never
      // used.
      condition = "(" + condition + (filter.m_join == FilterJoin::Or ? ") OR " : ") AND ") + test;
    }
  }
  return condition.empty() ? "" : " WHERE " + condition;
}

void CMultiFilterRecordset::FetchRow() {
  const SQLHSTMT statement = m_cursor->m_statement.get();
  const SQLRETURN rc = SQLFetch(statement);
  m_bEOF = rc == SQL_NO_DATA;
  if (m_bEOF) {
    // At EOF the fields are emptied, so stale values are never read as a row.
    for (CVrtField& field : m_fields) field.Clear();
    return;
  }
  ThrowIfFailed(rc, SQL_HANDLE_STMT, statement, "SQLFetch");
  for (std::size_t i = 0; i < m_fields.size(); ++i)
    dbkit::ReadColumn(statement, static_cast<SQLUSMALLINT>(i + 1), m_fields[i]);
}

void CMultiFilterRecordset::RequireOpen(std::string_view operation) const {
  // Throws logic_error rather than CVrtDbException, setting use of a closed recordset apart from
  // database failures.
  if (!m_cursor) throw std::logic_error(std::string(operation) + ": the recordset is not open");
}
