/*
 * Keeps the program's one application object in a process-wide pointer and runs it. Run calls
 * start-up, then ExitInstance, and turns any exception escaping either into a report through
 * ProcessWndProcException and the fixed error exit code. The constructor registers the object and
 * the destructor clears the pointer, so Current answers null outside the object's lifetime.
 */
#include "appkit/vrt_app.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "logkit/logger.h"
#include "reskit/result.h"
#include "win32/message_box.h"
#include "win32/text.h"

namespace {

CVrtApp* g_pApplication = nullptr;

std::u16string ProgramFileName() {
  std::error_code error;
  // The error_code overload reports failure instead of throwing, and any failure falls back to the
  // fixed name.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? u"application" : win32::utf8_to_utf16(program.filename().string());
}

}  // namespace

CVrtApp::CVrtApp(bool bShowErrors, bool bLogErrors, const char16_t* name)
    : m_bShowErrors(bShowErrors),
      m_bLogErrors(bLogErrors),
      m_name(name != nullptr && *name != u'\0' ? std::u16string(name) : ProgramFileName()) {
  // Throwing here means no destructor runs, so the pointer keeps naming the object already
  // registered.
  if (g_pApplication != nullptr) throw std::logic_error("a program has one application object");
  g_pApplication = this;
}

CVrtApp::~CVrtApp() { g_pApplication = nullptr; }

CVrtApp* CVrtApp::Current() noexcept { return g_pApplication; }

int CVrtApp::Run() noexcept {
  try {
    InitInstance();  // no message loop follows, whatever start-up answered
    return ExitInstance();
  } catch (const std::exception& e) {
    ProcessWndProcException(&e);
  } catch (...) {
    ProcessWndProcException(nullptr);
  }
  // Reached only after a catch; a normal run returns from inside the try.
  return kUnhandledExceptionExitCode;
}

bool CVrtApp::InitInstance() { return true; }

int CVrtApp::ExitInstance() { return m_exitCode; }

void CVrtApp::ProcessWndProcException(const std::exception* pException) {
  const std::u16string text =
      u"Unhandled exception in " + m_name + u": " +
      (pException != nullptr ? win32::utf8_to_utf16(pException->what()) : u"an exception of unknown kind");
  if (m_bShowErrors) win32::MessageBoxW(nullptr, text.c_str(), m_name.c_str(), win32::MB_OK);
  if (m_bLogErrors) {
    CLogger::LogError(u"VortaError.log", CResult{CResult::kFailure}, m_name, 0, pException, u"Unhandled exception",
                      false);
  }
}
