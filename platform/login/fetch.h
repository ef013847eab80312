// The HTTP transfer of one login: the growing receive buffer, libcurl's receive
// callback and the transfer itself.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "common/translator_log.h"

namespace talkgate {

struct FreeDeleter {
  void operator()(char* block) const { std::free(block); }
};

// FetchBuffer: the bytes received so far, always followed by a zero byte. `bytes` is
// null before the transfer and after the callback had to give the block up. The log
// travels with the buffer (rather than through a process-wide instance number) so
// that concurrent logins of several translators tag their lines correctly.
struct FetchBuffer {
  explicit FetchBuffer(const TranslatorLog& translator_log) : log(&translator_log) {}

  std::unique_ptr<char, FreeDeleter> bytes;
  std::uint32_t size = 0;
  const TranslatorLog* log;
};

// libcurl's write callback; `userdata` is the FetchBuffer. Returns a short count (so
// that the transfer fails with a write error) when the block cannot be grown.
std::size_t curl_callback(char* data, std::size_t item_size, std::size_t item_count, void* userdata);

// Prepares `buffer`, sets the transfer options (URL, receive callback, user agent,
// time limit, redirections) on `handle` and performs the request.
CURLcode curl_fetch_url(CURL* handle, const std::string& url, FetchBuffer& buffer,
                        std::chrono::milliseconds time_limit);

}  // namespace talkgate
