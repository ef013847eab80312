#pragma once
// CDynamicRecordset: a CMultiFilterRecordset whose columns are chosen at run
// time and reached by name (compared without regard to case, as PostgreSQL
// reports names in lower case).
//
// Typical use, adding a row unless one matches:
//   CDynamicRecordset set(u"PANELTYPE", database);
//   set.AddAllColumnsToSet();
//   set.AddFilterText(u"VRT_GUID", guid, FilterComparison::Equal, FilterJoin::And, 255, true);
//   set.Open();
//   if (set.IsEOF()) { set.AddNew(); set.GetColDataLong(u"PANELTYPEID") = 328; ...; set.Update(); }
//
// The references handed out belong to the current record (the new row while
// adding) and stay valid until the set is closed. A column the set does not
// have, or of another kind, raises CVrtDbException. Not thread-safe.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dbkit/multi_filter_recordset.h"

class CDynamicRecordset : public CMultiFilterRecordset {
 public:
  CDynamicRecordset(std::u16string_view table, CVrtDatabase& database);
  ~CDynamicRecordset();

  void AddAllColumnsToSet();
  /// Opens the set on the chosen columns and loads the first row.
  void Open();

  std::optional<std::int32_t>& GetColDataLong(std::u16string_view column);
  std::optional<std::u16string>& GetColDataString(std::u16string_view column);
  CLongBinary& GetColDataLongBinary(std::u16string_view column);

  void SetColFieldDirty(std::u16string_view column, bool bDirty);
  void SetColFieldNull(std::u16string_view column, bool bNull);
  bool IsColFieldNull(std::u16string_view column) const;

 private:
  CVrtField& FieldOfKind(std::u16string_view column, FieldKind kind);

  bool m_bAllColumns = false;
};
