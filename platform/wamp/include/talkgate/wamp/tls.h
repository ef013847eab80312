// TLS for the session: the caller's context and its verification hook.
//
// The caller builds the OpenSSL context (certificates, trust store, verify mode) and
// hands the session a factory for it; the session calls the factory once, on the
// constructing thread, and owns what it returns. Whatever the context allows, the
// session speaks TLS 1.3 at least, sends SNI for a host name, and checks the peer's
// certificate against the host (IP address or name). A host mismatch reaches the hook
// as OpenSSL's X509_V_ERR_HOSTNAME_MISMATCH (62) with preverified false. Whether a
// failed check ends the handshake is the context's verify mode (SSL_CTX_set_verify):
// with SSL_VERIFY_PEER the hook's answer decides, with SSL_VERIFY_NONE nothing does.
//
// The hook runs on the session's I/O thread during the handshake, once per certificate
// of the chain; it must not block.
#pragma once

#include <openssl/types.h>

#include <functional>
#include <memory>

namespace talkgate::wamp {

struct SslContextFree {
  void operator()(SSL_CTX* context) const noexcept;
};
using SslContextHandle = std::unique_ptr<SSL_CTX, SslContextFree>;

using TlsContextFactory = std::function<SslContextHandle()>;
// (OpenSSL's verdict, the store with the certificate and error code) -> accept?
using VerifyHook = std::function<bool(bool preverified, X509_STORE_CTX* store)>;

struct TlsOptions {
  TlsContextFactory makeContext;
  VerifyHook verify;  // empty: OpenSSL's verdict with the host check stands
};

// A client context with TLS 1.3 as its lowest version, no certificates and no trust
// store, verify mode SSL_VERIFY_NONE; throws std::runtime_error when OpenSSL fails.
SslContextHandle NewTls13ClientContext();

}  // namespace talkgate::wamp
