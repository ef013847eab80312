/*
 * Checks that a table or column name is a plain ASCII identifier and converts it to UTF-8 for SQL
 * text, refusing anything else.
 */
#include "sql_name.h"

#include "dbkit/db_exception.h"
#include "win32/text.h"

namespace dbkit {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool IsPlainSqlName(std::u16string_view name) {
  // Empty names and names that start with a digit fail here; any non-ASCII character, space or '%'
  // fails in the loop.
  if (name.empty() || IsAsciiDigit(name.front())) return false;
  for (char16_t c : name) {
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_') return false;
  }
  return true;
}

std::string PlainSqlName(std::u16string_view name) {
  std::string text = win32::utf16_to_utf8(name);
  if (!IsPlainSqlName(name)) throw CVrtDbException("not a plain table or column name: \"" + text + "\"", {});
  return text;
}

}  // namespace dbkit
