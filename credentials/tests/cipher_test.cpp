/*
 * Checks the cipher and the hex form together: round trips of many lengths, the padded sizes,
 * identical output under the fixed key and initialisation vector, and refusal of keys or vectors
 * of the wrong size.
 */
#include <gtest/gtest.h>

#include "talkgate/aes_cipher.h"
#include "talkgate/sealed_text.h"
#include "win32/text.h"

namespace talkgate::Utilities {
namespace {

Bytes pattern_of(std::size_t size) {
  Bytes bytes(size);
  // A byte pattern that wraps modulo 256, so the input differs from a constant fill.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(credentials_cipher, round_trip_of_any_length_pads_to_whole_blocks) {
  // Lengths around block edges, empty input included; 16 bytes already need a whole padding block,
  // giving 32.
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 47u, 48u, 100u, 1000u}) {
    SCOPED_TRACE(size);
    const Bytes plain = pattern_of(size);
    const Bytes cipher = aes_encrypt(credential_iv(), credential_key(), plain);
    EXPECT_EQ(cipher.size(), 16 * (size / 16 + 1));
    EXPECT_EQ(aes_decrypt(credential_iv(), credential_key(), cipher), plain);

    const std::string sealed = encode_sealed_text(cipher);
    // Two hex digits per cipher byte: 16 plain bytes give 32 cipher bytes and 64 digits.
    EXPECT_EQ(sealed.size(), 32 * (size / 16 + 1));
    EXPECT_EQ(decode_sealed_text(win32::widen_ansi(sealed)), cipher);
  }
}

TEST(credentials_cipher, equal_plain_texts_seal_equally_and_keys_matter) {
  const Bytes plain = pattern_of(20);
  const Bytes cipher = aes_encrypt(credential_iv(), credential_key(), plain);
  EXPECT_EQ(aes_encrypt(credential_iv(), credential_key(), plain), cipher);

  Bytes other_key = credential_key();
  // One flipped bit in the last key byte must change the cipher, and decrypting under it is
  // expected to fail.
  other_key[31] ^= 1;
  EXPECT_NE(aes_encrypt(credential_iv(), other_key, plain), cipher);
  EXPECT_THROW(aes_decrypt(credential_iv(), other_key, cipher), openssl_error);
}

TEST(credentials_cipher, key_or_iv_of_wrong_size_is_refused_before_openssl_reads_it) {
  const Bytes plain = pattern_of(5);
  const Bytes short_key(31, 1);
  const Bytes short_iv(15, 1);
  // Sizes one short of 32 and 16 raise the plain error, not openssl_error.
  EXPECT_THROW(aes_encrypt(credential_iv(), short_key, plain), error);
  EXPECT_THROW(aes_decrypt(short_iv, credential_key(), plain), error);
}

}  // namespace
}  // namespace talkgate::Utilities
