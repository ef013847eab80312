/*
 * Checks GUID text formatting and parsing, the single-byte and UTF conversions, and the mapping of
 * drive-C paths into the scoped drive folder.
 */
#include <gtest/gtest.h>

#include "win32/drive.h"
#include "win32/text.h"
#include "win32/types.h"
#include "testing/scoped_drive_c.h"

using namespace win32;

TEST(guid, formats_upper_case_and_parses_either_case) {
  constexpr GUID clsid = guid("{1EBCCD0A-DA53-4050-9E51-F488419A123E}");
  EXPECT_EQ(format_guid(clsid), "{1EBCCD0A-DA53-4050-9E51-F488419A123E}");
  EXPECT_EQ(parse_guid("{1ebccd0a-da53-4050-9e51-f488419a123e}"), clsid);
  EXPECT_EQ(parse_guid(std::u16string_view(u"{1EBCCD0A-DA53-4050-9E51-F488419A123E}")), clsid);
}

TEST(guid, rejects_anything_but_the_braced_form) {
  // Rejected: empty text, no braces, a non-hex digit, a wrong separator and a missing closing
  // brace.
  for (const char* bad : {"", "1EBCCD0A-DA53-4050-9E51-F488419A123E", "{1EBCCD0A-DA53-4050-9E51-F488419A123G}",
                          "{1EBCCD0A+DA53-4050-9E51-F488419A123E}", "{1EBCCD0A-DA53-4050-9E51-F488419A123E"})
    EXPECT_FALSE(parse_guid(bad)) << bad;
}

TEST(text, narrowing_keeps_the_low_eight_bits_and_widening_is_latin1) {
  EXPECT_EQ(narrow_low8(u"A\u20AC\u00E9"), std::string("A\xAC\xE9"));
  EXPECT_EQ(widen_ansi("\xE9x"), u"\u00E9x");
  EXPECT_EQ(utf16_to_utf8(utf8_to_utf16("Gr\xC3\xBC\xC3\x9F \xF0\x9F\x94\x94")), "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x94\x94");
  // A lone invalid byte decodes to U+FFFD instead of failing.
  EXPECT_EQ(utf8_to_utf16("\xFF"), u"\uFFFD");
}

TEST(drive, windows_paths_map_into_the_drive_folder) {
  test::ScopedDriveC drive;
  // Backslashes map to path separators, and the file name keeps its case.
  EXPECT_EQ(map_windows_path(std::string_view("C:\\ProgramData\\Vrt\\logs\\x.Log")),
            drive.path("ProgramData/Vrt/logs/x.Log"));
  // Forward slashes and a lower-case drive letter map the same way.
  EXPECT_EQ(map_windows_path(std::u16string_view(u"c:/ProgramData/Vrt/Quillon/TalkgateConfig.ini")),
            drive.path("ProgramData/Vrt/Quillon/TalkgateConfig.ini"));
  // A path without a drive letter passes through unchanged.
  EXPECT_EQ(map_windows_path(std::string_view("/tmp/a")), std::filesystem::path("/tmp/a"));
  EXPECT_EQ(windows_folder(), drive.path("Windows"));
}
