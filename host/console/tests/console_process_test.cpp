// talkgate-host as a program: its command line and how it explains a setup that
// cannot work. None of these needs the translator library.
#include <gtest/gtest.h>

#include <fstream>

#include "console_process.h"
#include "testing/scoped_drive_c.h"
#include "win32/registry.h"

using namespace host_console::test;

namespace {

// The check is by substring because the messages carry paths and other text around the parts
// checked.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Each bad value must end the program with code 2 and print a message on stderr that starts with
// the program name, names the offending option (the first argument) and points to --help. Nothing
// may appear on stdout. Every run here reads standard input from /dev/null.
TEST(host_console_program, bad_option_values_exit_with_code_2_and_say_why) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--port", "99999"}, {"--platform", "300.1.1.1"}, {"--interval-ms"}, {"--nope"}}) {
    const auto result = run_talkgate_host({arguments, "", true});
    EXPECT_EQ(result.exit_code, 2) << arguments.front();
    EXPECT_TRUE(result.err.starts_with("talkgate-host: ")) << result.err;
    EXPECT_TRUE(contains(result.err, arguments.front())) << result.err;
    EXPECT_TRUE(contains(result.err, "--help")) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
}

// Help is a success, unlike a bad option, and the usage goes to stdout.
TEST(host_console_program, help_prints_the_usage_and_exits_with_code_0) {
  const auto result = run_talkgate_host({{"--help"}, "", true});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(contains(result.out, "usage: talkgate-host [OPTIONS]"));
  EXPECT_TRUE(contains(result.out, "--platform ADDRESS"));
}

// setenv changes this process's environment, which run_talkgate_host passes to the child. A
// missing folder and a plain file must each give exit code 1 and a message that names the path.
TEST(host_console_program, missing_or_unusable_drive_c_folder_is_named_with_a_hint) {
  win32::test::ScopedDriveC drive;
  const auto missing = drive.path("absent");
  ::setenv("VRT_DRIVE_C", missing.c_str(), 1);
  auto result = run_talkgate_host({{}, "", true});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(contains(result.err, "the VRT_DRIVE_C folder " + missing.string() + " does not exist")) << result.err;
  EXPECT_TRUE(contains(result.err, "vrt-regsvr")) << result.err;

  const auto file = drive.path("a-file");
  std::ofstream(file) << "not a folder";
  ::setenv("VRT_DRIVE_C", file.c_str(), 1);
  result = run_talkgate_host({{}, "", true});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(contains(result.err, file.string() + " is not a folder")) << result.err;
}

// The drive is empty, so the given class has no registration, and the hint names the exact
// VRT_DRIVE_C value to use with vrt-regsvr.
TEST(host_console_program, unregistered_translator_class_is_explained_with_the_registration_hint) {
  win32::test::ScopedDriveC drive;
  const auto result = run_talkgate_host({{"--clsid", "{0E5D4C2B-1A09-4F8E-8D7C-6B5A49382716}"}, "", true});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(contains(result.err, "the class {0E5D4C2B-1A09-4F8E-8D7C-6B5A49382716} is not registered")) << result.err;
  EXPECT_TRUE(contains(result.err, "VRT_DRIVE_C=" + drive.root().string() + " vrt-regsvr")) << result.err;
  EXPECT_TRUE(result.out.empty());
}

// The class is registered with an InprocServer32 path inside a folder that does not exist, so the
// lookup succeeds and only the loading fails.
TEST(host_console_program, registered_library_that_cannot_be_loaded_is_explained) {
  win32::test::ScopedDriveC drive;
  win32::RegistryKey::create(win32::RegistryRoot::ClassesRoot,
                             u"CLSID\\{1EBCCD0A-DA53-4050-9E51-F488419A123E}\\InprocServer32")
      .set_string(u"", drive.path("gone/libtalkgate.so").u16string());
  const auto result = run_talkgate_host({{"--clsid", "{1EBCCD0A-DA53-4050-9E51-F488419A123E}"}, "", true});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(contains(result.err, "cannot be loaded; register it again with vrt-regsvr")) << result.err;
}

// The expected stderr is exact: one line ending in the system's error text, with no usage or any
// other output, and code 2 as for other bad input.
TEST(host_console_program, unreadable_script_exits_with_code_2_before_anything_runs) {
  win32::test::ScopedDriveC drive;
  const auto missing = drive.path("absent.script");
  const auto result = run_talkgate_host({{"--script", missing.string()}, "", true});
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_EQ(result.err, "talkgate-host: cannot read the script " + missing.string() + ": No such file or directory\n");
  EXPECT_TRUE(result.out.empty());
}

TEST(host_console_program, script_lines_that_cannot_run_are_named_by_file_and_line) {
  win32::test::ScopedDriveC drive;
  const auto script = drive.path("night.script");
  std::ofstream(script) << "# the night shift\n1 call 101 102\nsoon status\n2 dial 7\n";
  const auto result =
      run_talkgate_host({{"--script", script.string(), "--clsid", "{0E5D4C2B-1A09-4F8E-8D7C-6B5A49382716}"}, "", true});
  EXPECT_EQ(result.exit_code, 1);  // the class is not registered; the script is no reason to stop
  EXPECT_TRUE(contains(result.err, script.string() + ":3: 'soon' is no delay")) << result.err;
  EXPECT_TRUE(contains(result.err, script.string() + ":4: unknown command 'dial'")) << result.err;
  EXPECT_TRUE(contains(result.err, "script " + script.string() + ": 1 command(s)")) << result.err;
  EXPECT_TRUE(contains(result.err, "is not registered")) << result.err;
}
