/*
 * Checks the BSTR layout and null handling: a length prefix before the characters, embedded zeros
 * counted, a terminator after them, and null treated as empty.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "win32/bstr.h"

using namespace win32;

TEST(bstr, carries_its_byte_length_before_the_characters) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  BSTR s = SysAllocStringLen(text, 3);
  ASSERT_NE(s, nullptr);
  std::uint32_t prefix = 0;
  // Three UTF-16 units make six bytes.
  std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringLen(s), 3u) << "embedded zeros count";
  EXPECT_EQ(s[3], u'\0');
  SysFreeString(s);
}

TEST(bstr, null_is_the_empty_text) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_TRUE(bstr_view(nullptr).empty());
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  Bstr owned(u"Call Queued [101 -> 102]");
  EXPECT_EQ(owned.view(), u"Call Queued [101 -> 102]");
}
