/*
 * Finds "dsn=" in a lowercased copy, then cuts the name from the original text at that index, so
 * the name keeps its case.
 */
#include "data_source_name.h"

#include "win32/text.h"

namespace panelseed {

std::u16string DataSourceNameFrom(std::u16string_view connectText) {
  const std::u16string folded = win32::ascii_lower(connectText);
  const std::size_t key = folded.find(u"dsn=");
  if (key == std::u16string::npos) return {};
  const std::u16string_view rest = connectText.substr(key + 4);
  return std::u16string(rest.substr(0, rest.find(u';')));
}

}  // namespace panelseed
