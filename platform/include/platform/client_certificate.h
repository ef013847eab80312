// Client certificate provisioning: makes sure a client private key and a self-signed
// client certificate exist before a WAMP client starts. When the certificate file lacks
// "END CERTIFICATE" or the key file lacks "END RSA PRIVATE KEY", both are made anew
// with OpenSSL's library (no shell): a 4096-bit RSA key in the traditional PEM form
// and a SHA-256 certificate valid for 300000 days. Existing files are not checked
// further. Paths on drive C ("C:/...", "C:\...") map into the Windows layer's folder.
//
// Thread safety: no shared state; two callers naming the same files are not
// serialised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/translator_log.h"

namespace talkgate {

// Subject of the certificates made here.
inline constexpr const char* kClientCertificateOrganisation = "VRT";
inline constexpr const char* kClientCertificateHost = "talkgate.vrt.local";
inline constexpr std::int32_t kClientCertificateDays = 300000;

// Does nothing when either name is empty. Creates the files' folders first; a folder
// that cannot be created raises std::filesystem::filesystem_error. Writes the
// "Creating new client key/cert ..." line to the WAMP log and the debug log before
// making new files; a file that cannot be made is reported in the WAMP log only.
void provisionClientCertificate(const std::string& keyFile, const std::string& certFile, const TranslatorLog& log);

// The whole file, or empty text when it cannot be opened or read completely.
std::string readWholeFile(const std::filesystem::path& path);

// `sizeSelector` 0 or 1 makes a 2048-bit key, any other value a 4096-bit one. The key
// file is readable by its owner only. Both return false (after logging the reason to
// the WAMP log) when OpenSSL or the file system refuses.
bool createClientKey(const std::string& keyFile, std::int32_t sizeSelector);
// Signs a new certificate with the key read from `keyFile`.
bool createClientCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace talkgate
