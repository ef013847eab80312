#pragma once
// CMultiFilterRecordset: a forward-only set of rows of one table, restricted by
// any number of column filters, with a current record and the adding of rows.
//
// Filters are combined in the order they were added, each with AND or OR to
// those before it, and apply from the next open. The set is open from Open
// (see CDynamicRecordset) to Close or destruction, and closes when its
// database closes. Values travel as bound parameters, never as SQL text.
//
// Adding: AddNew starts an empty (all NULL) new record in the fields; Update
// inserts it with the fields that were set, then brings back the record that
// was current before AddNew. A failed Update keeps the new record for another try.
//
// Not thread-safe; used on the thread of its CVrtDatabase, which must outlive it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbkit/field.h"

class CVrtDatabase;

enum class FilterComparison : std::int32_t { Equal = 0 };
enum class FilterJoin : std::int32_t { And = 0, Or = 1 };

class CMultiFilterRecordset {
 public:
  CMultiFilterRecordset(const CMultiFilterRecordset&) = delete;
  CMultiFilterRecordset& operator=(const CMultiFilterRecordset&) = delete;

  /// Keeps rows whose column compares to text; maxLength bounds the text (a
  /// longer one is refused), bIgnoreCase compares without regard to case.
  void AddFilterText(std::u16string_view column, std::u16string_view text, FilterComparison comparison,
                     FilterJoin join, std::int32_t maxLength, bool bIgnoreCase);

  bool IsOpen() const noexcept;
  /// True when there is no current row: the set is empty or read to its end.
  bool IsEOF() const noexcept { return m_bEOF; }
  void MoveNext();

  void AddNew();
  void Update();
  void Close() noexcept;

 protected:
  CMultiFilterRecordset(std::u16string_view table, CVrtDatabase& database);
  ~CMultiFilterRecordset();

  /// Runs SELECT <columnList> on the table with the filters; the fields follow
  /// the result's columns. Loads the first row.
  void OpenSelect(std::string_view columnList);
  CVrtField& FindField(std::u16string_view column);
  const CVrtField& FindField(std::u16string_view column) const;

 private:
  struct Filter {
    std::string m_column;
    CVrtField m_text;
    FilterJoin m_join;
    bool m_bIgnoreCase;
  };
  struct Cursor;

  std::string WhereClause() const;
  void FetchRow();
  void RequireOpen(std::string_view operation) const;

  CVrtDatabase& m_database;
  std::string m_table;
  std::vector<Filter> m_filters;
  std::unique_ptr<Cursor> m_cursor;
  std::vector<CVrtField> m_fields;
  std::vector<CVrtField> m_recordBeforeAddNew;
  bool m_bEOF = true;
  bool m_bAdding = false;
};
