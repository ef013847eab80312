// Client key and certificate provisioning, read back with OpenSSL.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "platform/client_certificate.h"
#include "testing/debug_log_capture.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kCreatingLine = "Creating new client key/cert public path {} key path {}";

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

std::unique_ptr<EVP_PKEY, KeyDeleter> ReadKey(const std::filesystem::path& path) {
  const std::string pem = readWholeFile(path);
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  return std::unique_ptr<EVP_PKEY, KeyDeleter>(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

std::unique_ptr<X509, CertificateDeleter> ReadCertificate(const std::filesystem::path& path) {
  const std::string pem = readWholeFile(path);
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  return std::unique_ptr<X509, CertificateDeleter>(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
}

std::string SubjectText(X509* certificate) {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
  X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  return std::string(data, static_cast<std::size_t>(length));
}

class certificate_provisioning : public ::testing::Test {
 protected:
  // Windows paths on drive C, in a folder that does not exist yet.
  const std::string key_file_ = "C:/certs/client/key.pem";
  const std::string cert_file_ = "C:\\certs\\public\\cert.pem";
  std::filesystem::path key_path() const { return capture_.drive().path("certs/client/key.pem"); }
  std::filesystem::path cert_path() const { return capture_.drive().path("certs/public/cert.pem"); }

  void Provision() { provisionClientCertificate(key_file_, cert_file_, log_); }

  DebugLogCapture capture_;
  TranslatorLog log_ = capture_.translator_log(true);
};

TEST_F(certificate_provisioning, missing_files_become_a_4096_bit_rsa_key_and_its_self_signed_certificate) {
  Provision();

  EXPECT_THAT(readWholeFile(key_path()), HasSubstr("-----BEGIN RSA PRIVATE KEY-----"));
  EXPECT_THAT(readWholeFile(key_path()), HasSubstr("END RSA PRIVATE KEY"));
  EXPECT_THAT(readWholeFile(cert_path()), HasSubstr("END CERTIFICATE"));
  struct stat key_status {};
  ASSERT_EQ(::stat(key_path().c_str(), &key_status), 0);
  EXPECT_EQ(key_status.st_mode & 0777, 0600u);

  const auto key = ReadKey(key_path());
  const auto certificate = ReadCertificate(cert_path());
  ASSERT_TRUE(key && certificate);
  EXPECT_EQ(EVP_PKEY_get_base_id(key.get()), EVP_PKEY_RSA);
  EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 4096);
  EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1);
  EXPECT_EQ(X509_verify(certificate.get(), key.get()), 1);  // self-signed
  EXPECT_EQ(X509_get_signature_nid(certificate.get()), NID_sha256WithRSAEncryption);
  EXPECT_EQ(X509_NAME_cmp(X509_get_subject_name(certificate.get()), X509_get_issuer_name(certificate.get())), 0);
  EXPECT_EQ(SubjectText(certificate.get()),
            "C = GB, ST = London, L = London, O = VRT, OU = IT Department, CN = talkgate.vrt.local");
  int days = 0;
  int seconds = 0;
  ASSERT_EQ(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate.get()),
                           X509_get0_notAfter(certificate.get())),
            1);
  EXPECT_EQ(days, 300000);

  EXPECT_THAT(capture_.lines(), ElementsAre(kCreatingLine));
}

TEST_F(certificate_provisioning, valid_files_are_left_alone_and_nothing_is_logged) {
  Provision();
  const std::string key = readWholeFile(key_path());
  const std::string certificate = readWholeFile(cert_path());

  Provision();

  EXPECT_EQ(readWholeFile(key_path()), key);
  EXPECT_EQ(readWholeFile(cert_path()), certificate);
  EXPECT_THAT(capture_.lines(), ElementsAre(kCreatingLine));  // from the first call only
}

// Each damage makes a marker go missing, so both files are made anew together.
struct Damage {
  const char* name;
  void (*apply)(const std::filesystem::path& key, const std::filesystem::path& certificate);
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class certificate_damaged : public certificate_provisioning, public ::testing::WithParamInterface<Damage> {};

TEST_P(certificate_damaged, files_are_both_replaced) {
  Provision();
  const std::string old_key = readWholeFile(key_path());
  const std::string old_certificate = readWholeFile(cert_path());

  GetParam().apply(key_path(), cert_path());
  Provision();

  EXPECT_THAT(readWholeFile(key_path()), HasSubstr("END RSA PRIVATE KEY"));
  EXPECT_NE(readWholeFile(key_path()), old_key);
  EXPECT_NE(readWholeFile(cert_path()), old_certificate);
  const auto key = ReadKey(key_path());
  const auto certificate = ReadCertificate(cert_path());
  ASSERT_TRUE(key && certificate);
  EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1);
  EXPECT_THAT(capture_.lines(), ElementsAre(kCreatingLine, kCreatingLine));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

INSTANTIATE_TEST_SUITE_P(
    damages, certificate_damaged,
    ::testing::Values(
        Damage{"key_missing", [](const auto& key, const auto&) { std::filesystem::remove(key); }},
        Damage{"key_in_pkcs8_form",
               [](const auto& key, const auto&) {
                 // The same key, re-encoded: "BEGIN PRIVATE KEY" lacks the RSA marker.
                 const auto pkey = ReadKey(key);
                 std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
                 PEM_write_bio_PKCS8PrivateKey(out.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr);
                 char* data = nullptr;
                 const long length = BIO_get_mem_data(out.get(), &data);
                 WriteText(key, std::string(data, static_cast<std::size_t>(length)));
               }},
        Damage{"certificate_not_pem",
               [](const auto&, const auto& certificate) { WriteText(certificate, "not a certificate"); }}),
    [](const ::testing::TestParamInfo<Damage>& param_info) { return std::string(param_info.param.name); });

TEST_F(certificate_provisioning, empty_names_do_nothing) {
  provisionClientCertificate("", "", log_);
  provisionClientCertificate("", cert_file_, log_);
  EXPECT_FALSE(std::filesystem::exists(capture_.drive().path("certs")));
  EXPECT_THAT(capture_.lines(), IsEmpty());
}

TEST_F(certificate_provisioning, folder_that_cannot_be_created_raises_the_file_system_error) {
  WriteText(capture_.drive().path("blocker"), "a file where a folder should be");
  EXPECT_THROW(provisionClientCertificate("C:/blocker/client/key.pem", cert_file_, log_),
               std::filesystem::filesystem_error);
  EXPECT_FALSE(std::filesystem::exists(cert_path()));
  EXPECT_THAT(capture_.lines(), IsEmpty());
}

TEST_F(certificate_provisioning, creation_line_needs_the_debug_switch) {
  const TranslatorLog quiet_log = capture_.translator_log(false);
  provisionClientCertificate(key_file_, cert_file_, quiet_log);
  EXPECT_THAT(readWholeFile(cert_path()), HasSubstr("END CERTIFICATE"));
  EXPECT_THAT(capture_.lines(), IsEmpty());
}

// Provisioning starts no program: with only a decoy `openssl` on the search path, one
// that would leave a mark and fail, the files are still made and the decoy never runs.
TEST_F(certificate_provisioning, no_openssl_program_or_shell_is_started) {
  const std::filesystem::path bin = capture_.drive().path("bin");
  const std::filesystem::path mark = capture_.drive().path("openssl-was-run");
  std::filesystem::create_directories(bin);
  WriteText(bin / "openssl", "#!/bin/sh\ntouch '" + mark.string() + "'\nexit 1\n");
  std::filesystem::permissions(bin / "openssl", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  const std::string saved_path = path ? path : "";
  ::setenv("PATH", bin.c_str(), 1);

  Provision();

  ::setenv("PATH", saved_path.c_str(), 1);
  EXPECT_FALSE(std::filesystem::exists(mark));
  const auto key = ReadKey(key_path());
  const auto certificate = ReadCertificate(cert_path());
  ASSERT_TRUE(key && certificate);
  EXPECT_EQ(X509_check_private_key(certificate.get(), key.get()), 1);
}

TEST(certificate_key, size_selector_0_or_1_makes_2048_bits) {
  DebugLogCapture capture;
  ASSERT_TRUE(createClientKey("C:/small.pem", 1));
  const auto key = ReadKey(capture.drive().path("small.pem"));
  ASSERT_TRUE(key);
  EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 2048);
}

TEST(certificate_key, unwritable_path_is_reported_as_failure) {
  DebugLogCapture capture;
  EXPECT_FALSE(createClientKey("C:/no/such/folder/key.pem", 1));
  EXPECT_FALSE(createClientCertificate("C:/cert.pem", "C:/no/such/key.pem"));
  EXPECT_FALSE(std::filesystem::exists(capture.drive().path("cert.pem")));
}

}  // namespace
}  // namespace talkgate::test
