// Throwaway certificates for TLS tests, made with OpenSSL's library: an EC P-256 key and
// a self-signed X.509 v3 certificate whose subject alternative name is the given IP
// address (IP:) or host name (DNS:).
#pragma once

#include <string>

namespace talkgate::wamp::testing {

struct Certificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

struct CertificateRequest {
  std::string subject = "127.0.0.1";
  bool expired = false;  // valid from two days ago until yesterday
};

// Throws std::runtime_error when OpenSSL fails.
Certificate MakeSelfSignedCertificate(const CertificateRequest& request = {});

}  // namespace talkgate::wamp::testing
