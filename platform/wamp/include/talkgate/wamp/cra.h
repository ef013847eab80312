// WAMP-CRA: the answer to a "wampcra" challenge.
//
// The signature is base64(HMAC-SHA256(key, challenge)). Without salt the key is the
// secret itself; when the challenge carries "salt" the key is
// base64(PBKDF2-HMAC-SHA256(secret, salt, iterations, keylen)), with iterations 1000 and
// keylen 32 when the challenge names only the salt. Salt and key are used as their text
// bytes, as the WAMP-CRA peers do.
//
// Free functions without state: safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace talkgate::wamp::cra {

// Bounds on what a router may ask for: more iterations would stall the session's thread.
inline constexpr std::uint32_t kMaxIterations = 1000000;
inline constexpr std::uint32_t kMaxKeyLength = 1024;

std::string Sign(std::string_view key, std::string_view challenge);
std::string DeriveKey(std::string_view secret, std::string_view salt, std::uint32_t iterations,
                      std::uint32_t keyLength);

// The signature for a CHALLENGE's extra dictionary. Throws std::invalid_argument when the
// extra lacks a "challenge" string or has salt parameters of the wrong type or range.
std::string Answer(std::string_view secret, const boost::json::object& extra);

}  // namespace talkgate::wamp::cra
