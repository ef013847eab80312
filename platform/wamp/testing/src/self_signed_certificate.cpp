/*
 * Builds a throwaway TLS identity: a fresh P-256 key and an X.509 certificate that names the
 * requested subject as both subject and issuer and is signed with that same key. Each OpenSSL call
 * goes through Check, which throws with the name of the failing step. OpenSSL objects are held in
 * Owned pointers, so a throw partway through frees whatever was already made. Both results leave
 * as PEM text through a memory BIO.
 */
#include "talkgate/wamp/testing/self_signed_certificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/ip/address.hpp>

#include <functional>
#include <memory>
#include <stdexcept>

namespace talkgate::wamp::testing {
namespace {

// One deleter for every OpenSSL type used here; overload resolution picks the matching free
// function.
struct Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* certificate) const { X509_free(certificate); }
  void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
  void operator()(BIO* bio) const { BIO_free(bio); }
};
template <class T>
using Owned = std::unique_ptr<T, Free>;

void Check(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("certificate creation failed at ") + step);
}

// write must return 1 on success, as the PEM_write_bio functions do. The text is copied out of the
// BIO before the BIO is freed.
std::string ToPem(const std::function<int(BIO*)>& write) {
  Owned<BIO> bio(BIO_new(BIO_s_mem()));
  Check(bio && write(bio.get()) == 1, "PEM output");
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

// True for a literal IPv4 or IPv6 address; any other subject is treated as a host name.
bool IsAddress(const std::string& subject) {
  boost::system::error_code error;
  boost::asio::ip::make_address(subject, error);
  return !error;
}

}  // namespace

Certificate MakeSelfSignedCertificate(const CertificateRequest& request) {
  constexpr long kDay = 24 * 60 * 60;
  Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key");
  Owned<X509> certificate(X509_new());
  // The version field counts from zero, so 2 marks an X.509 v3 certificate, which extensions such
  // as the alternative name need.
  Check(certificate && X509_set_version(certificate.get(), 2) == 1, "version");
  Check(ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) == 1, "serial");
  // Offsets in seconds from now. Normally the window runs from one day back to one day ahead; when
  // expired it runs from two days back to one day back, so the certificate has already lapsed.
  const long notBefore = request.expired ? -2 * kDay : -kDay;
  const long notAfter = request.expired ? -kDay : kDay;
  Check(X509_gmtime_adj(X509_getm_notBefore(certificate.get()), notBefore) != nullptr, "not before");
  Check(X509_gmtime_adj(X509_getm_notAfter(certificate.get()), notAfter) != nullptr, "not after");
  Check(X509_set_pubkey(certificate.get(), key.get()) == 1, "public key");
  X509_NAME* name = X509_get_subject_name(certificate.get());
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(request.subject.c_str()),
                                   -1, -1, 0) == 1,
        "subject");
  // With the issuer equal to the subject and the signature made with the certificate's own key,
  // the certificate is self-signed.
  Check(X509_set_issuer_name(certificate.get(), name) == 1, "issuer");

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
  const std::string alternativeName = (IsAddress(request.subject) ? "IP:" : "DNS:") + request.subject;
  Owned<X509_EXTENSION> extension(
      X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternativeName.c_str()));
  Check(extension && X509_add_ext(certificate.get(), extension.get(), -1) == 1, "alternative name");
  Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "signature");

  return Certificate{
      ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); }),
      ToPem([&](BIO* bio) {
        // The null cipher arguments write the private key unencrypted.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
      }),
  };
}

}  // namespace talkgate::wamp::testing
