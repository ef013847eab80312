// How one connection attempt's session is set up from the client's settings: the
// session settings, and the TLS context with its tolerant peer verification.
#pragma once

#include <optional>

#include "platform/connection_settings.h"
#include "talkgate/wamp/session_settings.h"
#include "talkgate/wamp/tls.h"

namespace talkgate {

inline constexpr const char* kRealm = "quillon";

// Throws std::invalid_argument for a port outside 1..65535.
wamp::SessionSettings MakeSessionSettings(const ConnectionSettings& settings);

// None for mode 2 (plain TCP).
std::optional<wamp::TlsOptions> MakeTlsOptions(const TlsSettings& tls);

// The verification answer for one certificate of the router's chain: OpenSSL's own
// verdict, overruled to "accept" for no error, an expired certificate or CRL, a
// self-signed certificate at depth zero and a host name mismatch.
bool TolerantVerify(bool preverified, int errorCode);

}  // namespace talkgate
