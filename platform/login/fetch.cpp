/*
 * curl_fetch_url prepares a fresh zeroed block, sets the options and performs the transfer.
 * libcurl then calls curl_callback for each received chunk, which grows the block with realloc,
 * appends the chunk and keeps a zero byte after the data.
 */
#include "login/fetch.h"

#include <cstring>

namespace talkgate {

namespace {

constexpr std::size_t kFirstBlock = 4;
constexpr long kMostRedirections = 50;

}  // namespace

std::size_t curl_callback(char* data, std::size_t item_size, std::size_t item_count, void* userdata) {
  auto& buffer = *static_cast<FetchBuffer*>(userdata);
  const std::size_t count = item_size * item_count;
  // One byte beyond the data holds the terminating zero: with 10 bytes held and a 5-byte chunk,
  // the block becomes 16 bytes and the zero lands at index 15.
  char* grown = static_cast<char*>(std::realloc(buffer.bytes.get(), buffer.size + count + 1));
  if (grown == nullptr) {
    buffer.log->always("ERROR: Failed to expand buffer in curl_callback");
    // A failed realloc leaves the old block in place; reset frees it and leaves bytes null.
    buffer.bytes.reset();
    buffer.size = 0;
    return count + 1;  // anything but `count` makes libcurl fail with a write error
  }
  (void)buffer.bytes.release();  // realloc took the old block over
  buffer.bytes.reset(grown);
  std::memcpy(grown + buffer.size, data, count);
  buffer.size += static_cast<std::uint32_t>(count);
  grown[buffer.size] = '\0';
  return count;
}

CURLcode curl_fetch_url(CURL* handle, const std::string& url, FetchBuffer& buffer,
                        std::chrono::milliseconds time_limit) {
  // A zeroed start block means a reply without a body still reads as empty zero-terminated text.
  buffer.bytes.reset(static_cast<char*>(std::calloc(kFirstBlock, 1)));
  buffer.size = 0;
  if (!buffer.bytes) {
    buffer.log->always("ERROR: Failed to allocate payload in curl_fetch_url");
    return CURLE_FAILED_INIT;
  }
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curl_callback);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(&buffer));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "libcurl-agent/1.0");
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMostRedirections);
  // The login may run on any host thread; signals must not interrupt name resolution.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  return curl_easy_perform(handle);
}

}  // namespace talkgate
