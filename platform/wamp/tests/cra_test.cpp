// WAMP-CRA against vectors computed independently of this code:
//   signatures: printf '%s' CHALLENGE | openssl dgst -sha256 -hmac KEY -binary | base64
//   derived keys: openssl kdf -keylen N -kdfopt digest:SHA256 -kdfopt pass:SECRET
//                 -kdfopt salt:SALT -kdfopt iter:I PBKDF2 | tr -d : | xxd -r -p | base64
//   salted signatures: python3 hmac.new(derived key text, challenge, hashlib.sha256), base64
#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <stdexcept>

#include "talkgate/wamp/cra.h"

namespace talkgate::wamp {
namespace {

namespace json = boost::json;

// JSON text used as a plain challenge string; the same text appears in the Answer cases so their
// results can be compared with the plain signature.
constexpr const char* kChallenge = R"({"authid":"viviz","nonce":"abc"})";

struct SignatureCase {
  const char* key;
  const char* challenge;
  const char* signature;
};

// Sign returns the base64 signature of the challenge text under the key text; the third case signs
// an empty challenge.
TEST(wamp_cra, signatures_match_openssl_dgst) {
  const SignatureCase cases[] = {
      {"viviz", kChallenge, "3KF1tfllx70JaddEg3OsWEpk+CIudV6KwLTSVatLtj8="},
      {"secret", "challenge text", "YMcj25wFoeCWnXA4umVL4avXR7xcUzsyqrPECvf4tMl="},
      {"key", "", "XV0TlWPJW1lnub2ajJsjOp3ttFByeUzSMtwbdIMmB9A="},
  };
  for (const SignatureCase& c : cases) EXPECT_EQ(cra::Sign(c.key, c.challenge), c.signature) << c.key;
}

TEST(wamp_cra, derived_keys_match_openssl_kdf) {
  // The arguments are secret, salt, iterations and key length in bytes. The result is base64, so
  // 32 bytes give 44 characters and 16 bytes give 24.
  EXPECT_EQ(cra::DeriveKey("viviz", "salt123", 1000, 32), "mJ1IhLLAkm6Vf7OQJDQHwx30zJQhQ0nkxt/9yp8FxNw=");
  EXPECT_EQ(cra::DeriveKey("secret", "pepper", 10, 16), "LfJs/pTqZfphI337YQt93d==");
}

struct AnswerCase {
  const char* name;
  json::object extra;
  const char* signature;
};

// Without a salt the answer equals the plain signature made with the secret. With a salt the
// secret is first derived, and the challenge is signed with the derived key's text. A salt alone
// gives the same result as 1000 iterations and 32 bytes, which shows that these are the defaults.
TEST(wamp_cra, answer_signs_with_the_secret_or_the_derived_key) {
  const AnswerCase cases[] = {
      {"no salt", {{"challenge", kChallenge}}, "3KF1tfllx70JaddEg3OsWEpk+CIudV6KwLTSVatLtj8="},
      {"salt with parameters",
       {{"challenge", kChallenge}, {"salt", "salt123"}, {"iterations", 1000}, {"keylen", 32}},
       "9+skoTbljFA+y6NE846HvUwn7iEy8k3J5KqWRbG6/KU="},
      {"salt alone takes 1000 iterations and 32 bytes",
       {{"challenge", kChallenge}, {"salt", "salt123"}},
       "9+skoTbljFA+y6NE846HvUwn7iEy8k3J5KqWRbG6/KU="},
  };
  for (const AnswerCase& c : cases) EXPECT_EQ(cra::Answer("viviz", c.extra), c.signature) << c.name;
  EXPECT_EQ(cra::Answer("secret", {{"challenge", "challenge text"}, {"salt", "pepper"},
                                   {"iterations", 10}, {"keylen", 16}}),
            "ly4K823SWnZtgSDQGtyYy37v1OqJMtNMk5akEWruDL0=");
}

// Each entry breaks one rule: no challenge, a challenge or salt that is not a string, zero or too
// many iterations, or a key length that is not a number or is too large. Each must throw
// invalid_argument, and the failing entry is printed.
TEST(wamp_cra, answer_refuses_challenges_it_cannot_sign) {
  const json::object refused[] = {
      {},
      {{"challenge", 5}},
      {{"challenge", "c"}, {"salt", 5}},
      {{"challenge", "c"}, {"salt", "s"}, {"iterations", 0}},
      {{"challenge", "c"}, {"salt", "s"}, {"iterations", 2000000000}},
      {{"challenge", "c"}, {"salt", "s"}, {"keylen", "32"}},
      {{"challenge", "c"}, {"salt", "s"}, {"keylen", 4096}},
  };
  for (const json::object& extra : refused) {
    EXPECT_THROW(cra::Answer("viviz", extra), std::invalid_argument) << json::serialize(extra);
  }
}

}  // namespace
}  // namespace talkgate::wamp
