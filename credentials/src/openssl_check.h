// The checks of the calling thread's OpenSSL error queue that the cipher steps make.
#pragma once

#include <source_location>

#include "talkgate/openssl_error.h"

namespace talkgate::Utilities {

// Throws openssl_error if OpenSSL queued any error on this thread, or if `succeeded` is
// false (then naming `operation` when nothing was queued). Empties the queue.
void check_openssl(bool succeeded, const char* operation,
                   std::source_location where = std::source_location::current());
// The same for the queue alone, with no source position in the message.
void check_openssl_queue();

}  // namespace talkgate::Utilities
