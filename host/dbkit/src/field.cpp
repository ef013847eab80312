/*
 * Holds one column value as a variant of nullable integer, nullable text or long binary, plus a
 * clean copy taken when the field was last marked clean. Change tracking compares against that
 * copy for the scalar kinds. Long binary relies on the dirty flag instead and keeps its own null
 * flag.
 */
#include "dbkit/field.h"

namespace {

// Merges lambdas into one visitor, so a single generic lambda covers both optional alternatives.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace

CVrtField::CVrtField(std::u16string name, FieldKind kind) : m_name(std::move(name)) {
  switch (kind) {
    case FieldKind::Long: m_value = std::optional<std::int32_t>{}; break;
    case FieldKind::Text: m_value = std::optional<std::u16string>{}; break;
    case FieldKind::LongBinary: m_value = CLongBinary{}; break;
  }
  m_cleanValue = m_value;
}

bool CVrtField::IsNull() const noexcept {
  return std::visit(Overloaded{[&](const CLongBinary&) { return m_bBinaryNull; },
                               [](const auto& scalar) { return !scalar.has_value(); }},
                    m_value);
}

bool CVrtField::IsChanged() const noexcept {
  if (m_bDirty) return true;
  // Long binary is never compared by value; only an explicit dirty flag or SetNull(true) marks it
  // changed.
  return Kind() != FieldKind::LongBinary && m_value != m_cleanValue;
}

void CVrtField::SetDirty(bool bDirty) {
  m_bDirty = bDirty;
  if (!bDirty) m_cleanValue = m_value;
}

void CVrtField::SetNull(bool bNull) {
  std::visit(Overloaded{[&](CLongBinary& binary) {
                          m_bBinaryNull = bNull;
                          if (bNull) binary.m_data.clear();
                        },
                        [&](auto& scalar) {
                          if (bNull) {
                            scalar.reset();
                          } else if (!scalar) {
                            // Clearing null on an empty scalar stores the default value, 0 or
                            // empty text.
                            scalar.emplace();
                          }
                        }},
             m_value);
  if (bNull) m_bDirty = true;
}

void CVrtField::Clear() {
  std::visit(Overloaded{[](CLongBinary& binary) { binary.m_data.clear(); }, [](auto& scalar) { scalar.reset(); }},
             m_value);
  // Set for every kind but read only for long binary; after MarkClean the field counts as
  // unchanged until it is written.
  m_bBinaryNull = true;
  MarkClean();
}

void CVrtField::MarkClean() {
  m_cleanValue = m_value;
  m_bDirty = false;
}
