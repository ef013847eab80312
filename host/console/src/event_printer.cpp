/*
 * Formats each event before taking the lock, then writes and flushes it under the mutex and
 * records any stream failure in failed_.
 */
#include "event_printer.h"

#include "event_formatter.h"

namespace host_console {

void EventPrinter::print(const HostEvent& event) {
  const std::string line = json_ ? format_json(event) : format_readable(event);
  std::lock_guard lock(mutex_);
  out_ << line << '\n' << std::flush;
  if (!out_) failed_ = true;
}

}  // namespace host_console
