// The checks of the calling thread's OpenSSL error queue that the cipher steps make.
#pragma once

#include "talkgate/openssl_error.h"

namespace talkgate::Utilities {

// Throws openssl_error if OpenSSL queued any error on this thread, or if `succeeded` is
// false (then naming `operation` when nothing was queued). Empties the queue. The
// caller's position comes from the compiler built-ins rather than std::source_location,
// which clang 14 (the fuzzing build) cannot provide with libstdc++.
void check_openssl(bool succeeded, const char* operation, const char* file = __builtin_FILE(),
                   unsigned line = __builtin_LINE());
// The same for the queue alone, with no source position in the message.
void check_openssl_queue();

}  // namespace talkgate::Utilities
