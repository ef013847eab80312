// Access-token login: one HTTP POST with Basic authentication to the platform's login
// service on port 80 ("http://" + address + ":80/api/auth/login"), reading the token
// from the top-level string member "access_token" of the JSON reply.
//
// Every failure is written to the debug log (whatever the debug switch) with the
// translator's instance number and gives the result 1; nothing is thrown. The HTTP
// status is not examined: any non-empty JSON reply is a success (result 0), and a reply
// without a string "access_token" leaves `token` as the caller set it.
//
// Thread safety: each call owns its transfer; calls on different threads are
// independent. The call blocks for at most its time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "common/translator_log.h"

namespace talkgate {

inline constexpr std::chrono::milliseconds kLoginTimeLimit{15000};

// `time_limit` bounds the whole transfer; only tests pass another value.
std::int32_t RequestAccessToken(std::string address, std::string user, std::string password, std::string& token,
                                const TranslatorLog& log, std::chrono::milliseconds time_limit = kLoginTimeLimit);

}  // namespace talkgate
