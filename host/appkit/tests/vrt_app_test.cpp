/*
 * Drives CVrtApp through a subclass whose start-up is a test lambda. The tests check the exit
 * code, the one-object rule, the fallback name, and how escaped exceptions reach standard error
 * and the error log under a scoped drive C.
 */
#include "appkit/vrt_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "testing/scoped_drive_c.h"

namespace {

// An application whose start-up is the test's.
class ScriptedApp : public CVrtApp {
 public:
  // Both reporting flags are on, so each failing start-up shows its text on standard error and
  // writes the error log.
  ScriptedApp(const char16_t* name, std::function<bool(ScriptedApp&)> startUp)
      : CVrtApp(true, true, name), m_startUp(std::move(startUp)) {}

  using CVrtApp::SetExitCode;

 protected:
  bool InitInstance() override { return m_startUp(*this); }

 private:
  std::function<bool(ScriptedApp&)> m_startUp;
};

class dbkit_vrt_app : public testing::Test {
 protected:
  std::string ErrorLog() const {
    std::ifstream in(m_driveC.path("ProgramData/Vrt/logs/VortaError.log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  win32::test::ScopedDriveC m_driveC;
};

TEST_F(dbkit_vrt_app, run_ends_with_the_exit_code_start_up_set) {
  // Each app is destroyed at the end of its iteration, before the next one is built, so the
  // one-object rule never throws here. What start-up answers does not change the code Run returns.
  for (const bool keepRunning : {false, true}) {
    ScriptedApp app(u"Panelseed", [&](ScriptedApp& self) {
      self.SetExitCode(7);
      return keepRunning;
    });
    EXPECT_EQ(CVrtApp::Current(), &app);
    EXPECT_EQ(app.Run(), 7);
  }
  EXPECT_EQ(CVrtApp::Current(), nullptr);
}

TEST_F(dbkit_vrt_app, escaped_exception_is_reported_and_ends_the_program_with_error_code) {
  testing::internal::CaptureStderr();
  ScriptedApp failing(u"Panelseed", [](ScriptedApp&) -> bool { throw std::runtime_error("registry unwritable"); });
  EXPECT_EQ(failing.Run(), CVrtApp::kUnhandledExceptionExitCode);
  const std::string shown = testing::internal::GetCapturedStderr();

  // The message box text follows its caption, here the application name, so the name occurs twice.
  EXPECT_NE(shown.find("Panelseed: Unhandled exception in Panelseed: registry unwritable"), std::string::npos) << shown;
  EXPECT_NE(ErrorLog().find("Panelseed:0 0x20010001 Unhandled exception (exception: registry unwritable)"),
            std::string::npos)
      << ErrorLog();
}

TEST_F(dbkit_vrt_app, exception_of_unknown_kind_is_reported_too) {
  testing::internal::CaptureStderr();
  ScriptedApp failing(u"Panelseed", [](ScriptedApp&) -> bool { throw 42; });
  EXPECT_EQ(failing.Run(), CVrtApp::kUnhandledExceptionExitCode);

  EXPECT_NE(testing::internal::GetCapturedStderr().find("an exception of unknown kind"), std::string::npos);
  // With no std::exception, the log entry ends right after its text, with no parenthesised
  // exception part.
  EXPECT_NE(ErrorLog().find("0x20010001 Unhandled exception\n"), std::string::npos) << ErrorLog();
}

TEST_F(dbkit_vrt_app, unnamed_application_takes_the_program_file_name) {
  ScriptedApp app(nullptr, [](ScriptedApp&) { return false; });
  // Expects the test program's own file name, read from the executable's path.
  EXPECT_EQ(app.Name(), u"appkit_tests");
}

TEST_F(dbkit_vrt_app, a_program_has_only_one_application_object) {
  ScriptedApp first(u"first", [](ScriptedApp&) { return false; });
  // The second object throws from its constructor, so Current keeps pointing at the first.
  EXPECT_THROW(ScriptedApp(u"second", [](ScriptedApp&) { return false; }), std::logic_error);
  EXPECT_EQ(CVrtApp::Current(), &first);
}

}  // namespace
