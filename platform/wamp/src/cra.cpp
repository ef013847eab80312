/*
 * Computes the answers to WAMP-CRA challenges. Answer reads the challenge text from the
 * challenge's extra dictionary and either signs it with the secret directly or, when a salt is
 * present, first stretches the secret with PBKDF2-HMAC-SHA256 and signs with that derived key.
 * Both Sign and DeriveKey check that their lengths fit OpenSSL's int parameters, Base64-encode the
 * raw bytes they produce, and throw rather than return a partial result.
 */
#include "talkgate/wamp/cra.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace talkgate::wamp::cra {
namespace {

namespace json = boost::json;

// Used by Answer when the challenge's extra omits "iterations" or "keylen".
constexpr std::uint32_t kDefaultIterations = 1000;
constexpr std::uint32_t kDefaultKeyLength = 32;

std::string Base64(const unsigned char* bytes, std::size_t length) {
  // EVP_EncodeBlock writes 4 characters for every 3 input bytes, padding the last group; a 32-byte
  // digest needs 4 * ((32 + 2) / 3) = 44 characters.
  std::string text(4 * ((length + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                      static_cast<int>(length));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

// OpenSSL takes these lengths as int, so anything above INT_MAX would wrap in the cast that
// follows; rejecting it here turns that into an exception.
void RequireIntLength(std::size_t length, const char* what) {
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::invalid_argument(std::string(what) + " too long");
  }
}

// Absent means the fallback; present must parse as a signed integer in [1, limit], so 0, 1.5,
// "1000" or a number beyond int64 all throw rather than fall back.
std::uint32_t Parameter(const json::object& extra, std::string_view name, std::uint32_t fallback,
                        std::uint32_t limit) {
  const json::value* value = extra.if_contains(name);
  if (value == nullptr) return fallback;
  const auto number = value->if_int64();
  if (number == nullptr || *number < 1 || *number > static_cast<std::int64_t>(limit)) {
    throw std::invalid_argument("challenge " + std::string(name) + " must be a whole number from 1 to " +
                                std::to_string(limit));
  }
  return static_cast<std::uint32_t>(*number);
}

}  // namespace

// HMAC-SHA256 gives a 32-byte digest, so the answer is always 44 Base64 characters whatever the
// key or challenge length.
std::string Sign(std::string_view key, std::string_view challenge) {
  RequireIntLength(key.size(), "key");
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest,
           &digestLength) == nullptr) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return Base64(digest, digestLength);
}

std::string DeriveKey(std::string_view secret, std::string_view salt, std::uint32_t iterations,
                      std::uint32_t keyLength) {
  RequireIntLength(secret.size(), "secret");
  RequireIntLength(salt.size(), "salt");
  // Both the count and the key length are bounded above as well as below, so a challenge cannot
  // ask for unbounded work or memory.
  if (iterations < 1 || iterations > kMaxIterations || keyLength < 1 || keyLength > kMaxKeyLength) {
    throw std::invalid_argument("key derivation parameters out of range");
  }
  std::vector<unsigned char> key(keyLength);
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                        static_cast<int>(keyLength), key.data()) != 1) {
    throw std::runtime_error("PBKDF2-HMAC-SHA256 failed");
  }
  return Base64(key.data(), key.size());
}

// A missing or non-string challenge throws; the session turns any exception from here into an
// ABORT.
std::string Answer(std::string_view secret, const json::object& extra) {
  const json::value* challenge = extra.if_contains("challenge");
  if (challenge == nullptr || !challenge->is_string()) {
    throw std::invalid_argument("challenge text missing");
  }
  const json::value* salt = extra.if_contains("salt");
  if (salt == nullptr) return Sign(secret, challenge->get_string());
  // A salt of the wrong type throws instead of quietly signing with the plain secret.
  if (!salt->is_string()) throw std::invalid_argument("challenge salt must be a string");
  // The HMAC key is the Base64 text of the derived key, not its raw bytes.
  const std::string key =
      DeriveKey(secret, salt->get_string(), Parameter(extra, "iterations", kDefaultIterations, kMaxIterations),
                Parameter(extra, "keylen", kDefaultKeyLength, kMaxKeyLength));
  return Sign(key, challenge->get_string());
}

}  // namespace talkgate::wamp::cra
