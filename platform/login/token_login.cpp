#include "platform/token_login.h"

#include <array>
#include <cstdio>
#include <memory>

#include <curl/curl.h>
#include <json-c/json.h>
#include <openssl/evp.h>

#include "login/fetch.h"

namespace talkgate {

namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct JsonDeleter {
  void operator()(json_object* value) const { json_object_put(value); }
};
using JsonPtr = std::unique_ptr<json_object, JsonDeleter>;

constexpr std::size_t kLineLimit = 4095;

std::string Base64(const std::string& text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  encoded.resize(static_cast<std::size_t>(length));
  return encoded;
}

// Strict parse: the whole reply must be one JSON value (blanks around it allowed).
// `text` is zero-terminated after `length` bytes. Sets `value` (null for the JSON
// literal null) and returns false on any error.
bool ParseJson(const char* text, std::size_t length, JsonPtr& value) {
  std::unique_ptr<json_tokener, decltype(&json_tokener_free)> tokener(json_tokener_new(), &json_tokener_free);
  if (!tokener) return false;
  // The terminator is handed over too: it ends a top-level literal or number, which
  // the tokener would otherwise expect to continue.
  value.reset(json_tokener_parse_ex(tokener.get(), text, static_cast<int>(length + 1)));
  if (json_tokener_get_error(tokener.get()) != json_tokener_success) return false;
  for (std::size_t i = json_tokener_get_parse_end(tokener.get()); i < length; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

// Copies every top-level string member named exactly "access_token" into `token`.
void TakeAccessToken(json_object* reply, std::string& token) {
  // A reply that parses to something other than an object (array, number, null) has
  // no members: it counts as a reply without token.
  if (!json_object_is_type(reply, json_type_object)) return;
  for (auto it = json_object_iter_begin(reply), end = json_object_iter_end(reply); !json_object_iter_equal(&it, &end);
       json_object_iter_next(&it)) {
    json_object* value = json_object_iter_peek_value(&it);
    if (json_object_is_type(value, json_type_string) && std::string_view(json_object_iter_peek_name(&it)) == "access_token")
      token.assign(json_object_get_string(value), static_cast<std::size_t>(json_object_get_string_len(value)));
  }
}

}  // namespace

std::int32_t RequestAccessToken(std::string address, std::string user, std::string password, std::string& token,
                                const TranslatorLog& log, std::chrono::milliseconds time_limit) {
  const std::string url = "http://" + address + ":80/api/auth/login";
  std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
  if (!handle) {
    log.always("ERROR: Failed to create curl handle in fetch_session");
    return 1;
  }
  const std::string authorization = "Authorization: Basic " + Base64(user + ":" + password);
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(curl_slist_append(nullptr, authorization.c_str()));
  const JsonPtr request(json_object_new_object());
  curl_easy_setopt(handle.get(), CURLOPT_CUSTOMREQUEST, "POST");
  curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, json_object_to_json_string(request.get()));

  FetchBuffer buffer(log);
  const CURLcode result = curl_fetch_url(handle.get(), url, buffer, time_limit);
  handle.reset();
  headers.reset();

  if (result != CURLE_OK || buffer.size == 0) {
    std::array<char, kLineLimit + 1> line{};
    std::snprintf(line.data(), line.size(), "ERROR: Failed to fetch url (%s) - curl said: %s", url.c_str(),
                  curl_easy_strerror(result));
    log.always(line.data());
    return 1;
  }
  if (!buffer.bytes) {
    log.always("ERROR: Failed to populate payload");
    return 1;
  }
  JsonPtr reply;
  const bool parsed = ParseJson(buffer.bytes.get(), buffer.size, reply);
  buffer.bytes.reset();
  if (!parsed) {
    log.always("ERROR: Failed to parse json string");
    return 1;
  }
  TakeAccessToken(reply.get(), token);
  return 0;
}

}  // namespace talkgate
