/*
 * Reports a message box as text instead of showing a window: "caption: text" goes to standard
 * error and is appended to MessageBox.log, and the call always answers IDOK.
 */
#include "win32/message_box.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "win32/drive.h"
#include "win32/text.h"

namespace win32 {

int MessageBoxW(void*, const char16_t* text, const char16_t* caption, UINT) {
  const std::string line = (caption ? utf16_to_utf8(caption) + ": " : std::string()) +
                           (text ? utf16_to_utf8(text) : std::string());
  std::cerr << line << std::endl;
  const auto folder = drive_c_root() / "ProgramData" / "Vrt" / "logs";
  // Errors here are dropped, so a failed log write never fails the call.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream(folder / "MessageBox.log", std::ios::app) << line << "\n";
  return IDOK;
}

}  // namespace win32
