#include "client/session_setup.h"

#include <stdexcept>
#include <string>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/wamp_log.h"
#include "win32/drive.h"

namespace talkgate {

namespace {

constexpr std::int32_t kPlainTcp = 2;
constexpr std::int32_t kVerifiedTls = 1;

// Loads the client certificate, key and trusted CAs that are named; a file that cannot
// be used is logged and left out, and the handshake goes on without it.
void LoadNamedFiles(SSL_CTX* context, const TlsSettings& tls) {
  auto& log = WampLog::get();
  const bool has_certificate =
      !tls.certFile.empty() &&
      SSL_CTX_use_certificate_file(context, win32::map_windows_path(tls.certFile).c_str(), SSL_FILETYPE_PEM) == 1;
  if (!tls.certFile.empty() && !has_certificate) log.error("Openssl Error using certificate file");
  const bool has_key =
      !tls.keyFile.empty() &&
      SSL_CTX_use_PrivateKey_file(context, win32::map_windows_path(tls.keyFile).c_str(), SSL_FILETYPE_PEM) == 1;
  if (!tls.keyFile.empty() && !has_key) log.error("Openssl Error using private key file");
  if (has_certificate && has_key && SSL_CTX_check_private_key(context) != 1) log.error("Error verifying private key");
  if (!tls.caFile.empty() &&
      SSL_CTX_load_verify_locations(context, win32::map_windows_path(tls.caFile).c_str(), nullptr) != 1)
    log.error("Error verifying ca cert path");
}

}  // namespace

bool TolerantVerify(bool preverified, int errorCode) {
  WampLog::get().trace("SSL verification callback returns: {}", errorCode);
  switch (errorCode) {
    case X509_V_OK:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_HOSTNAME_MISMATCH:
      return true;
    default:
      return preverified;
  }
}

std::optional<wamp::TlsOptions> MakeTlsOptions(const TlsSettings& tls) {
  if (tls.mode == kPlainTcp) return std::nullopt;
  wamp::TlsOptions options;
  options.makeContext = [tls] {
    wamp::SslContextHandle context = wamp::NewTls13ClientContext();
    SSL_CTX_set_options(context.get(), SSL_OP_ALL | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
    if (tls.mode == kVerifiedTls) {
      LoadNamedFiles(context.get(), tls);
      SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    }
    return context;
  };
  if (tls.mode == kVerifiedTls)
    options.verify = [](bool preverified, X509_STORE_CTX* store) {
      return TolerantVerify(preverified, X509_STORE_CTX_get_error(store));
    };
  return options;
}

wamp::SessionSettings MakeSessionSettings(const ConnectionSettings& settings) {
  if (settings.port < 1 || settings.port > 65535)
    throw std::invalid_argument("port out of range: " + std::to_string(settings.port));
  wamp::SessionSettings session;
  session.host = settings.host;
  session.port = static_cast<std::uint16_t>(settings.port);
  session.path = "/wamp";
  session.realm = kRealm;
  session.authId = settings.user;
  const bool ticket = !settings.ticket.empty();
  session.authMethod = ticket ? wamp::AuthMethod::Ticket : wamp::AuthMethod::WampCra;
  session.secret = ticket ? settings.ticket : settings.password;
  session.tls = MakeTlsOptions(settings.tls);
  session.connectTimeout = settings.connectTimeout;
  session.tlsHandshakeTimeout = settings.connectTimeout;
  session.webSocketHandshakeTimeout = settings.connectTimeout;
  session.logonTimeout = settings.logonTimeout;
  session.pingInterval = settings.keepAliveInterval;
  session.maxMessageSize = settings.maxMessageSize;
  return session;
}

}  // namespace talkgate
