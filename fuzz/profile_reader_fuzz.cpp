// Fuzzes the private-profile reader with whole INI files: the input becomes ACS.INI in a
// drive-C folder of its own and is read with the sections and keys the system asks for.
// Beyond memory safety it checks what callers rely on: the string reader never writes
// past its buffer, always terminates, cuts values to a prefix of the full value, and the
// integer reader agrees with the string reader on whether a key is present.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/scoped_drive_c.h"
#include "win32/profile.h"

namespace {

struct Query {
  const char16_t* section;
  const char16_t* key;
};

// One read of each file section the system uses (the reader treats every key alike),
// plus one spelled in another case.
constexpr Query kQueries[] = {
    {u"Service", u"EnableEventStorageInPanel"},
    {u"Talkgate", u"Talkgate_Ctrl_DebugLog"},
    {u"DataBase", u"Connect"},
    {u"WAMP_UserCredentials", u"Password"},
    {u"TALKGATE", u"audioevent_ic_function_dogbark"},
};

// A line feed never survives into a value, so this default tells "absent" apart.
constexpr char16_t kAbsent[] = u"absent\nkey";

const win32::test::ScopedDriveC& drive() {
  static const win32::test::ScopedDriveC folder;
  return folder;
}

void require(bool condition) {
  if (!condition) std::abort();
}

// Reads into a heap block of exactly `size` units, so that the sanitizer sees any
// write past it; returns the text read.
std::u16string read_string(const Query& query, win32::DWORD size, const char16_t* file) {
  std::vector<char16_t> buffer(size, u'#');
  const win32::DWORD length = win32::GetPrivateProfileStringW(query.section, query.key, kAbsent, buffer.data(),
                                                              size, file);
  require(length < size);
  require(buffer[length] == u'\0');
  return std::u16string(buffer.data(), length);
}

// `full_size` holds any value of the file, or the default; `short_size` may cut it.
void check_query(const Query& query, win32::DWORD full_size, win32::DWORD short_size) {
  const std::u16string full = read_string(query, full_size, u"ACS.INI");
  require(full.size() + 1 < full_size);
  require(read_string(query, short_size, u"ACS.INI") == full.substr(0, short_size - 1));

  const win32::UINT value = win32::GetPrivateProfileIntW(query.section, query.key, -7, u"ACS.INI");
  if (full == kAbsent)
    require(value == static_cast<win32::UINT>(-7));
  else
    require(win32::GetPrivateProfileIntW(query.section, query.key, 5, u"ACS.INI") == value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(drive().path("Windows"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream file(drive().path("Windows/ACS.INI"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    require(static_cast<bool>(file));
  }
  const auto full_size = static_cast<win32::DWORD>(size + std::size(kAbsent) + 1);
  // Buffer sizes from 1 up, varied with the input rather than all tried on each.
  const auto short_size = static_cast<win32::DWORD>(1 + size % 40);
  for (const Query& query : kQueries) check_query(query, full_size, short_size);
  // A path on drive C reaches the same file as the bare name.
  require(read_string(kQueries[1], full_size, u"C:\\Windows\\ACS.INI") ==
          read_string(kQueries[1], full_size, u"ACS.INI"));
  return 0;
}
