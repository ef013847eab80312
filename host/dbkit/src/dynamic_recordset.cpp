/*
 * Lets callers open a table with all of its columns and reach each column by name and expected
 * kind. Open selects "*" through the base recordset, which fills the field list. Each accessor
 * finds its field case-blind, checks that the column holds the kind asked for, and hands back a
 * reference to the field's value.
 */
#include "dbkit/dynamic_recordset.h"

#include <stdexcept>

#include "dbkit/db_exception.h"
#include "win32/text.h"

namespace {

const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Long: return "a 32-bit integer";
    case FieldKind::Text: return "text";
    case FieldKind::LongBinary: return "long binary";
  }
  // Reached only for a value outside the three listed kinds.
  return "unknown";
}

}  // namespace

CDynamicRecordset::CDynamicRecordset(std::u16string_view table, CVrtDatabase& database)
    : CMultiFilterRecordset(table, database) {}

CDynamicRecordset::~CDynamicRecordset() = default;

void CDynamicRecordset::AddAllColumnsToSet() { m_bAllColumns = true; }

void CDynamicRecordset::Open() {
  // Open needs AddAllColumnsToSet first; that is the only column choice this class offers.
  if (!m_bAllColumns) throw std::logic_error("Open: no columns chosen; call AddAllColumnsToSet first");
  OpenSelect("*");
}

// The returned reference lets callers assign, e.g. GetColDataLong(u"PANELTYPEID") = 1; the value
// then differs from the field's clean copy, so IsChanged picks up the write.
std::optional<std::int32_t>& CDynamicRecordset::GetColDataLong(std::u16string_view column) {
  return FieldOfKind(column, FieldKind::Long).Long();
}

std::optional<std::u16string>& CDynamicRecordset::GetColDataString(std::u16string_view column) {
  return FieldOfKind(column, FieldKind::Text).Text();
}

CLongBinary& CDynamicRecordset::GetColDataLongBinary(std::u16string_view column) {
  return FieldOfKind(column, FieldKind::LongBinary).Binary();
}

void CDynamicRecordset::SetColFieldDirty(std::u16string_view column, bool bDirty) {
  FindField(column).SetDirty(bDirty);
}

void CDynamicRecordset::SetColFieldNull(std::u16string_view column, bool bNull) { FindField(column).SetNull(bNull); }

bool CDynamicRecordset::IsColFieldNull(std::u16string_view column) const { return FindField(column).IsNull(); }

CVrtField& CDynamicRecordset::FieldOfKind(std::u16string_view column, FieldKind kind) {
  CVrtField& field = FindField(column);
  // A mismatch reads, e.g., "column NAME holds text, not a 32-bit integer".
  if (field.Kind() != kind) {
    throw CVrtDbException("column " + win32::utf16_to_utf8(column) + " holds " + KindName(field.Kind()) + ", not " +
                              KindName(kind),
                          {});
  }
  return field;
}
