// TLS: the caller's context and hook decide, the session adds TLS 1.3 and the host check.
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "session_fixture.h"

namespace talkgate::wamp {
namespace {

// A verifying context whose only trust anchor is `pem`.
SslContextHandle TrustingContext(const std::string& pem) {
  // The PEM text is read through a memory BIO and added to the context's store. The store keeps
  // its own reference, so freeing the parsed copy leaves the certificate trusted.
  SslContextHandle context = NewTls13ClientContext();
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  X509_STORE_add_cert(SSL_CTX_get_cert_store(context.get()), certificate);
  X509_free(certificate);
  // With SSL_VERIFY_PEER and no callback, a failed verification ends the handshake. The strict
  // runs depend on that.
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
  return context;
}

testing::PeerOptions TlsPeer(testing::CertificateRequest certificate = {}) {
  testing::PeerOptions options;
  options.tls = true;
  options.certificate = std::move(certificate);
  return options;
}

testing::CertificateRequest CertificateFor(std::string subject, bool expired = false) {
  testing::CertificateRequest request;
  request.subject = std::move(subject);
  request.expired = expired;
  return request;
}

struct TlsRun {
  std::optional<SessionStatus> outcome;  // Open or Closed, whichever came
  std::vector<int> hookCodes;
};

// Opens a session to `peer` and plays the logon; the hook, when given, accepts everything
// and records the error codes it was shown.
TlsRun Connect(testing::ScriptedPeer& peer, const std::string& host, const std::string& trusted,
               bool withHook) {
  // The mailbox is shared so that the hook copied into the settings writes to the same mailbox
  // this run reads afterwards.
  auto codes = std::make_shared<Mailbox<int>>();
  SessionSettings settings = LoopbackSettings(peer.Port());
  settings.host = host;
  // The factory captures `trusted` by value and builds a fresh context on each call.
  settings.tls = TlsOptions{[trusted] { return TrustingContext(trusted); }, {}};
  if (withHook) {
    // The preverify flag is ignored and true is returned, so every error is accepted; each call
    // records the store's current error code.
    settings.tls->verify = [codes](bool, X509_STORE_CTX* store) {
      codes->Handler()(X509_STORE_CTX_get_error(store));
      return true;
    };
  }
  Mailbox<SessionStatus> statuses;
  Session session(settings, statuses.Handler());
  // Only a first status of Joining means TLS got through, and only then is the peer told to accept
  // the logon.
  const auto joining = statuses.WaitFor([](const SessionStatus& s) { return s.state != SessionState::Connecting; });
  if (joining && joining->state == SessionState::Joining) peer.AcceptLogon();
  TlsRun run;
  run.outcome = statuses.WaitFor([](const SessionStatus& s) {
    return s.state == SessionState::Open || s.state == SessionState::Closed;
  });
  // The codes are read after the outcome, so every hook call of the handshake is included.
  run.hookCodes = codes->Items();
  return run;
}

TEST(wamp_session_tls, trusted_certificate_for_the_address_opens_the_session) {
  testing::ScriptedPeer peer(TlsPeer());
  // The only trust anchor is the peer's own certificate, there is no hook, and the host is an
  // address; this must reach Open, and the status detail is printed on failure.
  const TlsRun run = Connect(peer, "127.0.0.1", peer.ServerCertificate().certificatePem, false);
  ASSERT_TRUE(run.outcome);
  EXPECT_EQ(run.outcome->state, SessionState::Open) << run.outcome->detail;
}

TEST(wamp_session_tls, host_name_is_checked_against_the_certificate_name) {
  // Here the certificate is issued for a name, and connecting by that same name must pass the host
  // check.
  testing::ScriptedPeer peer(TlsPeer(CertificateFor("localhost")));
  const TlsRun run = Connect(peer, "localhost", peer.ServerCertificate().certificatePem, false);
  ASSERT_TRUE(run.outcome);
  EXPECT_EQ(run.outcome->state, SessionState::Open) << run.outcome->detail;
}

// One rejected-certificate case per row. `trusted` chooses whether the anchor is the peer's own
// certificate or an unrelated self-signed one.
struct CertificateFault {
  const char* name;
  testing::CertificateRequest certificate;
  bool trusted;
  int code;  // what OpenSSL (or the host check) reports to the hook
};

class wamp_session_tls_fault : public ::testing::TestWithParam<CertificateFault> {};

TEST_P(wamp_session_tls_fault, refuses_without_a_hook_and_shows_the_hook_its_code) {
  const CertificateFault& c = GetParam();
  testing::ScriptedPeer peer(TlsPeer(c.certificate));
  // An unrelated self-signed certificate as the only anchor means the peer's certificate cannot be
  // chained to any trust anchor.
  const std::string trusted =
      c.trusted ? peer.ServerCertificate().certificatePem
                : testing::MakeSelfSignedCertificate().certificatePem;

  // The same peer is used twice: first with no hook, which must close with TlsHandshakeFailed,
  // then with the accepting hook, which must open.
  const TlsRun strict = Connect(peer, "127.0.0.1", trusted, false);
  ASSERT_TRUE(strict.outcome);
  EXPECT_EQ(strict.outcome->state, SessionState::Closed);
  EXPECT_EQ(strict.outcome->reason, CloseReason::TlsHandshakeFailed);

  const TlsRun tolerant = Connect(peer, "127.0.0.1", trusted, true);
  ASSERT_TRUE(tolerant.outcome);
  EXPECT_EQ(tolerant.outcome->state, SessionState::Open) << tolerant.outcome->detail;
  // The hook may be called several times with different codes, so the expected code only has to
  // appear among them.
  EXPECT_NE(std::find(tolerant.hookCodes.begin(), tolerant.hookCodes.end(), c.code),
            tolerant.hookCodes.end());
}

// Each row's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    wamp_certificates, wamp_session_tls_fault,
    ::testing::Values(
        CertificateFault{"untrusted_self_signed", CertificateFor("127.0.0.1"), false, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
        CertificateFault{"expired", CertificateFor("127.0.0.1", true), true, X509_V_ERR_CERT_HAS_EXPIRED},
        CertificateFault{"other_address", CertificateFor("192.0.2.1"), true, X509_V_ERR_HOSTNAME_MISMATCH}),
    [](const ::testing::TestParamInfo<CertificateFault>& param) { return std::string(param.param.name); });

TEST(wamp_session_tls, server_without_tls_1_3_is_refused) {
  testing::PeerOptions options = TlsPeer();
  // The peer is capped at TLS 1.2.
  options.maxTlsVersion = TLS1_2_VERSION;
  testing::ScriptedPeer peer(options);
  SessionSettings settings = LoopbackSettings(peer.Port());
  // A context that would allow TLS 1.2: the session raises the floor itself.
  settings.tls = TlsOptions{[] {
                              // This context is built directly, not through NewTls13ClientContext,
                              // and allows 1.2. The expected failure therefore shows the session
                              // raising the minimum to 1.3 itself.
                              SslContextHandle context(SSL_CTX_new(TLS_client_method()));
                              SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
                              return context;
                            },
                            {}};
  Mailbox<SessionStatus> statuses;
  Session session(settings, statuses.Handler());
  // The first status reported must already carry TlsHandshakeFailed.
  ASSERT_TRUE(statuses.WaitCount(1));
  EXPECT_EQ(statuses.Items().front().reason, CloseReason::TlsHandshakeFailed);
  // No upgrade request may reach the peer within 100 ms, so nothing was sent over the refused
  // connection.
  EXPECT_FALSE(peer.WaitUpgrade(std::chrono::milliseconds(100)));
}

}  // namespace
}  // namespace talkgate::wamp
