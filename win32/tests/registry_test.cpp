/*
 * Exercises the registry store end to end inside a throwaway drive C that ScopedDriveC sets up for
 * each test. Values written through one key object are read back through a reopened one, and names
 * and paths match regardless of case. Deleting a subtree leaves its siblings in place, and the
 * 32-bit view lands under WOW6432Node. The later tests check that the store is a file other
 * processes share: a separate tool process sees the writes, forked writers lose none of theirs, a
 * malformed value line is skipped while good ones load, and a failed read still gives back the
 * store's lock.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "testing/scoped_drive_c.h"
#include "win32/registry.h"

using namespace win32;

namespace {

// Runs a shell command and returns everything it printed to standard output; if popen fails the
// result is just empty, so the caller's find checks fail and print the empty listing.
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pipe) ::pclose(pipe);
  return output;
}

}  // namespace

TEST(registry, values_round_trip_and_names_ignore_case) {
  test::ScopedDriveC drive;
  auto key = RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{ABC}\\InprocServer32");
  // The empty name is the key's default value, which vrt-reg prints as (Default).
  key.set_string(u"", u"/lib/x.so");
  // Quotes and a backslash make the round trip go through the store's escaping.
  key.set_string(u"ThreadingModel", u"Both \"quoted\" \\ back");
  key.set_dword(u"Talkgate Return", 7);

  // Every path component differs in case from the one created above, so the key is found only if
  // lookup ignores case.
  auto reopened = RegistryKey::open(RegistryRoot::ClassesRoot, u"clsid\\{abc}\\INPROCSERVER32");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->get_string(u""), u"/lib/x.so");
  EXPECT_EQ(reopened->get_string(u"threadingmodel"), u"Both \"quoted\" \\ back");
  EXPECT_EQ(reopened->get_dword(u"TALKGATE RETURN"), 7u);
  // Values keep their type: reading a DWORD as a string gives nullopt rather than a conversion.
  EXPECT_EQ(reopened->get_string(u"Talkgate Return"), std::nullopt) << "a DWORD is not a string";
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::LocalMachine, u"CLSID\\{ABC}")) << "roots are separate";
}

TEST(registry, delete_tree_removes_the_key_whole_and_keeps_its_parent) {
  test::ScopedDriveC drive;
  RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{A}\\ProgID").set_string(u"", u"x");
  RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{B}");
  const auto clsid = RegistryKey::open(RegistryRoot::ClassesRoot, u"CLSID");
  ASSERT_TRUE(clsid);
  // The first delete matches {A} despite the case, removes it with its ProgID child and reports
  // true; the second finds nothing and reports false.
  EXPECT_TRUE(clsid->delete_tree(u"{a}"));
  EXPECT_FALSE(clsid->delete_tree(u"{A}"));
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::ClassesRoot, u"CLSID\\{A}\\ProgID"));
  // Only the sibling {B} remains, and the CLSID key that was opened before the delete is still
  // usable.
  EXPECT_EQ(clsid->subkey_names(), std::vector<std::u16string>{u"{B}"});
}

TEST(registry, thirty_two_bit_view_of_software_is_separate) {
  test::ScopedDriveC drive;
  // Writing through the 32-bit view of SOFTWARE stores the key under SOFTWARE\WOW6432Node, so the
  // 64-bit view of the same path misses it while a plain open of the WOW6432Node path finds it.
  RegistryKey::create(RegistryRoot::LocalMachine, u"SOFTWARE\\Vorta\\Vigilon\\Add On", RegistryView::Bits32)
      .set_dword(u"Talkgate Return", 1);
  EXPECT_FALSE(RegistryKey::open(RegistryRoot::LocalMachine, u"SOFTWARE\\Vorta\\Vigilon\\Add On",
                                 RegistryView::Bits64));
  const auto wow = RegistryKey::open(RegistryRoot::LocalMachine, u"SOFTWARE\\WOW6432Node\\Vorta\\Vigilon\\Add On");
  ASSERT_TRUE(wow);
  EXPECT_EQ(wow->get_dword(u"Talkgate Return"), 1u);
}

TEST(registry, writes_are_seen_by_another_process) {
  test::ScopedDriveC drive;
  RegistryKey::create(RegistryRoot::ClassesRoot, u"Talkgate.TalkgateTrans\\CurVer")
      .set_string(u"", u"Talkgate.TalkgateTrans.1");
  // The command run from VRT_REG_PATH reads the store in a separate process; -s makes it list the
  // whole subtree, so the CurVer child appears.
  const std::string listing = run(std::string(VRT_REG_PATH) + " query 'HKCR\\Talkgate.TalkgateTrans' -s");
  EXPECT_NE(listing.find("HKEY_CLASSES_ROOT\\Talkgate.TalkgateTrans\\CurVer"), std::string::npos) << listing;
  // The four-space separators match the layout vrt-reg prints for a REG_SZ value.
  EXPECT_NE(listing.find("(Default)    REG_SZ    Talkgate.TalkgateTrans.1"), std::string::npos) << listing;
}

TEST(registry, concurrent_processes_lose_no_write) {
  test::ScopedDriveC drive;
  // 4 writers × 25 values must leave exactly 100 values; a write lost to overlapping updates of
  // the shared store would show up as fewer.
  constexpr int kWriters = 4;
  constexpr int kValuesEach = 25;
  std::vector<pid_t> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      auto key = RegistryKey::create(RegistryRoot::LocalMachine, u"SOFTWARE\\Load");
      for (int i = 0; i < kValuesEach; ++i)
        key.set_dword(u"w" + std::u16string(1, static_cast<char16_t>(u'a' + writer)) +
                          std::u16string(1, static_cast<char16_t>(u'A' + i)),
                      static_cast<std::uint32_t>(i));
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or exited nonzero fails the test before the count is checked.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto key = RegistryKey::open(RegistryRoot::LocalMachine, u"SOFTWARE\\Load");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->values().size(), static_cast<std::size_t>(kWriters * kValuesEach));
}

TEST(registry, unwritable_drive_reports_an_error) {
  test::ScopedDriveC drive;
  ::setenv("VRT_DRIVE_C", "/proc/talkgate-no-such-drive", 1);
  EXPECT_THROW(RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID"), std::system_error);
}

TEST(registry, damaged_store_values_are_skipped_and_a_failed_read_releases_the_lock) {
  test::ScopedDriveC drive;
  std::filesystem::create_directories(drive.path("Windows"));
  // The hand-written store holds a DWORD with non-hex digits followed by a valid one, 0x2a = 42.
  std::ofstream(drive.path("Windows/registry.reg"))
      << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\n\"Bad\"=dword:zz\n\"Good\"=dword:0000002a\n";
  const auto key = RegistryKey::open(RegistryRoot::LocalMachine, u"SOFTWARE\\X");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->get_dword(u"Good"), 42u);
  // The malformed line is dropped on load without discarding the rest of the key.
  EXPECT_EQ(key->get_dword(u"Bad"), std::nullopt);

  std::filesystem::remove(drive.path("Windows/registry.reg"));
  // A directory at the store's path makes the next read fail.
  std::filesystem::create_directories(drive.path("Windows/registry.reg"));  // unreadable as a file
  EXPECT_THROW(RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{A}"), std::exception);
  std::filesystem::remove(drive.path("Windows/registry.reg"));
  // Succeeding right after the failed call shows that the throw did not leave the store's lock
  // held.
  EXPECT_NO_THROW(RegistryKey::create(RegistryRoot::ClassesRoot, u"CLSID\\{A}")) << "the lock was given back";
}
