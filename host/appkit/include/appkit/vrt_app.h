#pragma once
// CVrtApp: the host's application object.
//
// A program defines exactly one, as a global that is constructed before main,
// and links appkit_main, whose main runs it: InitInstance (start-up), then
// ExitInstance, whose value is the exit code (0 unless SetExitCode said
// otherwise). There is no window system here, so a start-up that returns true
// ends the same way; there is no message loop to enter.
//
// An exception that escapes start-up is handled as the platform handles one
// escaping a window procedure (ProcessWndProcException): it is reported in a
// message box and in "VortaError.log", each when the constructor asked for it,
// and the program ends with kUnhandledExceptionExitCode.
//
// Not thread-safe: the object is built before main and run on the main thread.

#include <exception>
#include <string>

class CVrtApp {
 public:
  static constexpr int kUnhandledExceptionExitCode = 3;

  /// name is how reports name the application; null or empty means the
  /// program's file name. Throws std::logic_error if an application object
  /// exists already.
  CVrtApp(bool bShowErrors, bool bLogErrors, const char16_t* name);
  virtual ~CVrtApp();
  CVrtApp(const CVrtApp&) = delete;
  CVrtApp& operator=(const CVrtApp&) = delete;

  /// The program's application object; null before it is constructed.
  static CVrtApp* Current() noexcept;

  /// Start-up then exit, as main runs them; returns the exit code.
  int Run() noexcept;

  const std::u16string& Name() const noexcept { return m_name; }

 protected:
  /// Start-up; true would keep a windowed program running. Does nothing here.
  virtual bool InitInstance();
  /// The exit code.
  virtual int ExitInstance();
  /// Reports an exception that escaped start-up; null when it was not a std::exception.
  virtual void ProcessWndProcException(const std::exception* pException);

  /// The code ExitInstance returns, as the platform's quit message carries it.
  void SetExitCode(int exitCode) noexcept { m_exitCode = exitCode; }

 private:
  bool m_bShowErrors;
  bool m_bLogErrors;
  std::u16string m_name;
  int m_exitCode = 0;
};
