// WampLog: the WAMP client's own log, one spdlog logger shared by every client of the
// process. The first init builds it (colour console sink on standard output and, when
// the file name is not empty, an appending file sink on that Windows path mapped into
// drive C), with line pattern "[dd/mm/yy hh:mm:ss] name: message" and a flush after
// every message. Later inits change nothing and say so in the log.
//
// Before the first init, get() hands out a logger without sinks, so the client and its
// tests may log unconditionally.
//
// Thread safety: every operation may be called from any thread; the logger, once
// built, lives until the process ends.
#pragma once

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

namespace talkgate {

class WampLog {
 public:
  static void init(spdlog::level::level_enum level, const std::string& name, const std::string& file);
  static spdlog::logger& get();
};

}  // namespace talkgate
