// AES-256-CBC with PKCS#7 padding over OpenSSL's EVP interface, and the fixed key and
// initialisation vector under which the platform credentials are sealed.
//
// Failures are found through the calling thread's OpenSSL error queue and raised as
// openssl_error; an error that an earlier, unrelated call left queued on the thread
// therefore fails the first check. A key or initialisation vector of the wrong size
// raises `error`.
//
// Thread safety: stateless; every call makes and frees its own cipher context.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "talkgate/openssl_error.h"

namespace talkgate::Utilities {

using Bytes = std::vector<std::uint8_t>;

// Fresh copies of the compiled-in tables, for one use each.
Bytes credential_key();  // 32 bytes
Bytes credential_iv();   // 16 bytes

// n plain bytes give 16 * (n / 16 + 1) cipher bytes.
Bytes aes_encrypt(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> key,
                  std::span<const std::uint8_t> plain);
// Fails on a wrong final block length or bad padding.
Bytes aes_decrypt(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> key,
                  std::span<const std::uint8_t> cipher);

}  // namespace talkgate::Utilities
