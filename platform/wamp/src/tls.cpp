/*
 * Builds OpenSSL client contexts that refuse anything below TLS 1.3. The context is owned by a
 * handle whose deleter frees it with SSL_CTX_free.
 */
#include "talkgate/wamp/tls.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace talkgate::wamp {

void SslContextFree::operator()(SSL_CTX* context) const noexcept { SSL_CTX_free(context); }

SslContextHandle NewTls13ClientContext() {
  SslContextHandle context(SSL_CTX_new(TLS_client_method()));
  if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_3_VERSION) != 1) {
    throw std::runtime_error("cannot create a TLS 1.3 client context");
  }
  return context;
}

}  // namespace talkgate::wamp
