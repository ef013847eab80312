#pragma once
// One column of a recordset's current record, as the recordset's GetColData*
// operations hand it out.
//
// A 32-bit integer or text column is a std::optional (empty = NULL); Update
// writes it when it was assigned since the record was loaded or added, or was
// marked dirty. A long binary column is a CLongBinary with separate NULL and
// dirty flags: as with the platform's long binary, changing its bytes is not
// noticed, so the caller marks it dirty and not NULL before Update.
// Not thread-safe; owned by its recordset.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct CLongBinary {
  std::vector<std::uint8_t> m_data;

  friend bool operator==(const CLongBinary&, const CLongBinary&) = default;
};

enum class FieldKind { Long, Text, LongBinary };  // in the order of CVrtField's value alternatives

class CVrtField {
 public:
  CVrtField(std::u16string name, FieldKind kind);

  const std::u16string& Name() const noexcept { return m_name; }
  FieldKind Kind() const noexcept { return static_cast<FieldKind>(m_value.index()); }

  // Each requires the matching Kind().
  std::optional<std::int32_t>& Long() { return std::get<std::optional<std::int32_t>>(m_value); }
  std::optional<std::u16string>& Text() { return std::get<std::optional<std::u16string>>(m_value); }
  CLongBinary& Binary() { return std::get<CLongBinary>(m_value); }

  bool IsNull() const noexcept;
  /// Whether Update writes this field.
  bool IsChanged() const noexcept;
  void SetDirty(bool bDirty);
  /// Setting NULL also marks the field dirty.
  void SetNull(bool bNull);

  /// NULL and unchanged, as a new row starts.
  void Clear();
  /// The current value becomes the one changes are measured against.
  void MarkClean();

 private:
  using Value = std::variant<std::optional<std::int32_t>, std::optional<std::u16string>, CLongBinary>;

  std::u16string m_name;
  Value m_value;
  Value m_cleanValue;
  bool m_bBinaryNull = true;
  bool m_bDirty = false;
};
