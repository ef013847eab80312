// The outer level of every callback and handler: no exception leaves it. A standard
// exception is written as a fixed prefix followed by its text, any other as a fixed
// line; both are written whatever the debug switch says.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "common/translator_log.h"

namespace talkgate {

namespace detail {

inline void WriteExceptionLine(const TranslatorLog& log, std::string_view first, std::string_view second) noexcept {
  try {
    std::string line;
    line.reserve(first.size() + second.size());
    line.append(first).append(second);
    log.always(line);
  } catch (...) {
    // Out of memory for the line itself: the failure cannot even be written.
  }
}

}  // namespace detail

template <class Work>
void RunLoggingExceptions(const TranslatorLog& log, std::string_view prefix, std::string_view unknown_line,
                          Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& error) {
    detail::WriteExceptionLine(log, prefix, error.what());
  } catch (...) {
    detail::WriteExceptionLine(log, unknown_line, {});
  }
}

}  // namespace talkgate
