#include "platform/client_certificate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "platform/wamp_log.h"
#include "win32/drive.h"

namespace talkgate {

namespace {

template <auto Free>
struct Deleter {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using CertificatePtr = std::unique_ptr<X509, Deleter<X509_free>>;

constexpr std::int32_t kSmallKeyBits = 2048;
constexpr std::int32_t kLargeKeyBits = 4096;
constexpr std::int32_t kSerialBits = 64;

// OpenSSL's failure, with its oldest queued reason, as an exception.
[[noreturn]] void Fail(const char* step) {
  std::array<char, 256> reason{};
  ERR_error_string_n(ERR_get_error(), reason.data(), reason.size());
  ERR_clear_error();
  throw std::runtime_error(std::string(step) + ": " + reason.data());
}

void Check(int status, const char* step) {
  if (status <= 0) Fail(step);
}

bool Contains(const std::string& text, std::string_view marker) { return text.find(marker) != std::string::npos; }

void CreateParentFolder(const std::filesystem::path& file) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
}

// Writes `bytes` as the whole file with the given permissions (also when it existed).
void WriteFile(const std::filesystem::path& path, std::string_view bytes, mode_t permissions) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
  if (fd < 0) throw std::filesystem::filesystem_error("open", path, std::error_code(errno, std::generic_category()));
  const bool written = ::fchmod(fd, permissions) == 0 &&
                       ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const int error = errno;
  ::close(fd);
  if (!written) throw std::filesystem::filesystem_error("write", path, std::error_code(error, std::generic_category()));
}

std::string PemText(BIO* memory) {
  char* data = nullptr;
  const long length = BIO_get_mem_data(memory, &data);
  return std::string(data, static_cast<std::size_t>(length));
}

KeyPtr NewRsaKey(std::int32_t bits) {
  KeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!context) Fail("EVP_PKEY_CTX_new_from_name");
  Check(EVP_PKEY_keygen_init(context.get()), "EVP_PKEY_keygen_init");
  Check(EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits), "EVP_PKEY_CTX_set_rsa_keygen_bits");
  EVP_PKEY* key = nullptr;
  Check(EVP_PKEY_generate(context.get(), &key), "EVP_PKEY_generate");
  return KeyPtr(key);
}

void AddSubjectField(X509_NAME* name, const char* field, const char* value) {
  Check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value), -1, -1, 0),
        "X509_NAME_add_entry_by_txt");
}

void MakeKey(const std::string& keyFile, std::int32_t sizeSelector) {
  const KeyPtr key = NewRsaKey(sizeSelector == 0 || sizeSelector == 1 ? kSmallKeyBits : kLargeKeyBits);
  const BioPtr pem(BIO_new(BIO_s_mem()));
  if (!pem) Fail("BIO_new");
  // The traditional form: "BEGIN RSA PRIVATE KEY", as the provisioning check expects.
  Check(PEM_write_bio_PrivateKey_traditional(pem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr),
        "PEM_write_bio_PrivateKey_traditional");
  WriteFile(win32::map_windows_path(keyFile), PemText(pem.get()), S_IRUSR | S_IWUSR);
}

void MakeCertificate(const std::string& certFile, const std::string& keyFile) {
  const BioPtr key_in(BIO_new_file(win32::map_windows_path(keyFile).c_str(), "r"));
  if (!key_in) Fail("BIO_new_file");
  const KeyPtr key(PEM_read_bio_PrivateKey(key_in.get(), nullptr, nullptr, nullptr));
  if (!key) Fail("PEM_read_bio_PrivateKey");

  const CertificatePtr certificate(X509_new());
  if (!certificate) Fail("X509_new");
  Check(X509_set_version(certificate.get(), X509_VERSION_3), "X509_set_version");
  std::unique_ptr<BIGNUM, Deleter<BN_free>> serial(BN_new());
  if (!serial) Fail("BN_new");
  Check(BN_rand(serial.get(), kSerialBits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY), "BN_rand");
  if (!BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(certificate.get()))) Fail("BN_to_ASN1_INTEGER");
  if (!X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0)) Fail("X509_gmtime_adj");
  if (!X509_time_adj_ex(X509_getm_notAfter(certificate.get()), kClientCertificateDays, 0, nullptr))
    Fail("X509_time_adj_ex");

  X509_NAME* subject = X509_get_subject_name(certificate.get());
  AddSubjectField(subject, "C", "GB");
  AddSubjectField(subject, "ST", "London");
  AddSubjectField(subject, "L", "London");
  AddSubjectField(subject, "O", kClientCertificateOrganisation);
  AddSubjectField(subject, "OU", "IT Department");
  AddSubjectField(subject, "CN", kClientCertificateHost);
  Check(X509_set_issuer_name(certificate.get(), subject), "X509_set_issuer_name");
  Check(X509_set_pubkey(certificate.get(), key.get()), "X509_set_pubkey");
  Check(X509_sign(certificate.get(), key.get(), EVP_sha256()), "X509_sign");

  const BioPtr pem(BIO_new(BIO_s_mem()));
  if (!pem) Fail("BIO_new");
  Check(PEM_write_bio_X509(pem.get(), certificate.get()), "PEM_write_bio_X509");
  WriteFile(win32::map_windows_path(certFile), PemText(pem.get()), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::string() : bytes;
}

bool createClientKey(const std::string& keyFile, std::int32_t sizeSelector) {
  try {
    MakeKey(keyFile, sizeSelector);
    return true;
  } catch (const std::exception& error) {
    WampLog::get().error("Creating the client key failed: {}", error.what());
    return false;
  }
}

bool createClientCertificate(const std::string& certFile, const std::string& keyFile) {
  try {
    MakeCertificate(certFile, keyFile);
    return true;
  } catch (const std::exception& error) {
    WampLog::get().error("Creating the client certificate failed: {}", error.what());
    return false;
  }
}

void provisionClientCertificate(const std::string& keyFile, const std::string& certFile, const TranslatorLog& log) {
  if (keyFile.empty() || certFile.empty()) return;
  const std::filesystem::path key_path = win32::map_windows_path(keyFile);
  const std::filesystem::path cert_path = win32::map_windows_path(certFile);
  CreateParentFolder(key_path);
  CreateParentFolder(cert_path);
  if (Contains(readWholeFile(cert_path), "END CERTIFICATE") && Contains(readWholeFile(key_path), "END RSA PRIVATE KEY"))
    return;
  WampLog::get().info("Creating new client key/cert public path {} key path {}", certFile, keyFile);
  log.debug("Creating new client key/cert public path {} key path {}");
  if (createClientKey(keyFile, 2)) createClientCertificate(certFile, keyFile);
}

}  // namespace talkgate
