// Transport security of the client's sessions: the tolerant verification, the
// refused peers, and plain TCP.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/x509_vfy.h>

#include "client/session_setup.h"
#include "testing/client_fixture.h"
#include "platform/wamp_client.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;

// The kinds pushed after a logon and at the end of each attempt.
constexpr auto kUp = EventKind::Event_ConnetPlatformIsUp;
constexpr auto kDown = EventKind::Event_ConnetPlatformIsDown;

// One X509 verify code paired with TolerantVerify's expected answer.
struct VerifyCase {
  int code;
  bool accepted_against_openssl;  // when OpenSSL itself refused the certificate
};

// Makes gtest print the code rather than the struct's raw bytes.
void PrintTo(const VerifyCase& verify_case, std::ostream* out) { *out << "code " << verify_case.code; }

class wamp_client_verify : public ::testing::TestWithParam<VerifyCase> {};

// When OpenSSL already accepted, TolerantVerify accepts every code. When OpenSSL refused, only the
// tolerated codes overturn it.
TEST_P(wamp_client_verify, tolerated_codes_overrule_openssl_and_others_keep_its_verdict) {
  EXPECT_EQ(TolerantVerify(false, GetParam().code), GetParam().accepted_against_openssl);
  EXPECT_TRUE(TolerantVerify(true, GetParam().code));
}

// Expiry of the certificate or CRL, a self-signed leaf and a hostname mismatch are tolerated. An
// unknown issuer, a not-yet-valid certificate and a revoked one are not.
INSTANTIATE_TEST_SUITE_P(codes, wamp_client_verify,
                         ::testing::Values(VerifyCase{X509_V_OK, true}, VerifyCase{X509_V_ERR_CERT_HAS_EXPIRED, true},
                                           VerifyCase{X509_V_ERR_CRL_HAS_EXPIRED, true},
                                           VerifyCase{X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, true},
                                           VerifyCase{X509_V_ERR_HOSTNAME_MISMATCH, true},
                                           VerifyCase{X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, false},
                                           VerifyCase{X509_V_ERR_CERT_NOT_YET_VALID, false},
                                           VerifyCase{X509_V_ERR_CERT_REVOKED, false}),
                         [](const auto& param_info) { return "code_" + std::to_string(param_info.param.code); });

// A first-open wait of zero makes create return at once, and AwaitKinds(1) then waits for the
// first up or down. The hour-long delay leaves exactly one attempt.
class wamp_client_tls : public ClientFixture {
 protected:
  // One attempt, then a pause longer than any test.
  void StartClient() {
    settings_.ticket = simulator_->FetchToken();
    settings_.reconnectDelay = std::chrono::hours(1);
    client_ = CWampClient::create(settings_, io_, owner_, std::chrono::milliseconds(0));
    ASSERT_TRUE(owner_.AwaitKinds(1));
  }
  std::unique_ptr<CWampClient> client_;
};

TEST_F(wamp_client_tls, self_signed_router_certificate_is_accepted) {
  StartSimulator();
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_TRUE(WampLogHas("SSL verification callback returns: 18"));
}

TEST_F(wamp_client_tls, router_certificate_of_an_unknown_issuer_is_refused) {
  StartSimulator({"--certificate", "unknown-ca"});
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kDown));
  EXPECT_TRUE(WampLogHas("SSL verification callback returns: 20"));
  EXPECT_TRUE(WampLogHasPrefix("Session ended before logon: TLS handshake failed"));
}

// Mode 0 turns verification off, so the unknown issuer no longer ends the handshake.
TEST_F(wamp_client_tls, unknown_issuer_is_let_through_when_verification_is_off) {
  StartSimulator({"--certificate", "unknown-ca"});
  settings_.tls.mode = 0;
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
}

// The handshake fails before logon, so only a down event is pushed.
TEST_F(wamp_client_tls, server_offering_only_tls_1_2_is_refused) {
  StartSimulator({"--tls", "1.2"});
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kDown));
  EXPECT_TRUE(WampLogHasPrefix("Session ended before logon: TLS handshake failed"));
}

// connectionLoop calls LogOpenSsl on every attempt whatever the mode. No verify callback runs over
// plain TCP.
TEST_F(wamp_client_tls, mode_2_speaks_plain_tcp_and_still_names_the_tls_library) {
  StartSimulator({"--tls", "off"});
  settings_.tls.mode = 2;
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_TRUE(WampLogHasPrefix("OpenSSL version: OpenSSL 3"));
  EXPECT_FALSE(WampLogHasPrefix("SSL verification callback returns"));
}

// A CA file that cannot be used is only logged. The self-signed router certificate is still
// accepted.
TEST_F(wamp_client_tls, named_files_that_cannot_be_used_are_logged_and_the_handshake_goes_on) {
  StartSimulator();
  settings_.tls.caFile = "C:/missing/ca.pem";
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_TRUE(WampLogHas("Error verifying ca cert path"));
}

// configure provisions the key and certificate at the named paths before start, and the handshake
// then loads them without error.
TEST_F(wamp_client_tls, client_certificate_is_provisioned_and_loaded_for_the_handshake) {
  StartSimulator();
  settings_.tls.keyFile = "C:/ProgramData/Vrt/certs/client-key.pem";
  settings_.tls.certFile = "C:/ProgramData/Vrt/certs/client-cert.pem";
  StartClient();
  EXPECT_THAT(owner_.kinds(), ElementsAre(kUp));
  EXPECT_TRUE(std::filesystem::exists(capture_.drive().path("ProgramData/Vrt/certs/client-cert.pem")));
  EXPECT_TRUE(WampLogHas("Creating new client key/cert public path C:/ProgramData/Vrt/certs/client-cert.pem key path "
                         "C:/ProgramData/Vrt/certs/client-key.pem"));
  EXPECT_FALSE(WampLogHas("Openssl Error using certificate file"));
  EXPECT_FALSE(WampLogHas("Openssl Error using private key file"));
  EXPECT_FALSE(WampLogHas("Error verifying private key"));
}

}  // namespace
}  // namespace talkgate::test
