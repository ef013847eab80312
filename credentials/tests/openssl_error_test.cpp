/*
 * Tests the text that openssl_error carries out of the AES helpers. failure_of runs a step and
 * returns the what() text of the openssl_error it throws. text_of renders a queued error code the
 * way OpenSSL prints it. The first test queues errors before an unrelated call and expects them at
 * its check, without a position. The second damages sealed data so that decryption fails.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "talkgate/aes_cipher.h"

namespace talkgate::Utilities {
namespace {

std::string text_of(unsigned long code) {
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

std::string failure_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const openssl_error& failure) {
    return failure.what();
  }
  // A step that returns normally records a test failure and yields an empty text, so the message
  // checks that follow fail as well.
  ADD_FAILURE() << "no openssl_error";
  return {};
}

TEST(credentials_openssl_error, errors_left_queued_fail_the_first_check_without_position) {
  ERR_clear_error();
  ERR_raise(ERR_LIB_EVP, EVP_R_BAD_DECRYPT);
  ERR_raise(ERR_LIB_EVP, EVP_R_WRONG_FINAL_BLOCK_LENGTH);
  // The two errors stay in the order they were queued: ERR_peek_error gives the bad-decrypt one
  // and ERR_peek_last_error the wrong-length one, each on its own line after a leading line feed.
  const std::string expected = "\n" + text_of(ERR_peek_error()) + "\n" + text_of(ERR_peek_last_error()) + "\n";

  const std::string message = failure_of([] { aes_encrypt(credential_iv(), credential_key(), Bytes{1, 2, 3}); });

  EXPECT_EQ(message, expected);
  EXPECT_EQ(ERR_peek_error(), 0u) << "the check takes every queued error";
}

TEST(credentials_openssl_error, failing_step_names_the_position_of_its_check) {
  ERR_clear_error();
  const Bytes sealed = aes_encrypt(credential_iv(), credential_key(), Bytes(20, 'x'));
  const Bytes damaged(sealed.begin(), sealed.end() - 1);  // no longer a whole number of blocks
  Bytes bad_padding = sealed;
  // size - 17 is the last byte of the block just before the final 16 bytes.
  bad_padding[bad_padding.size() - 17] ^= 0x5A;  // changes the last block's plain text

  // A line is the file name and line number, then OpenSSL's error text with its eight-digit
  // hexadecimal code; after a leading line feed a message may hold nothing but such lines.
  const std::string line = "aes_cipher\\.cpp:[0-9]+ error:[0-9A-F]{8}:[^\n]*\n";
  const std::string wrong_length = failure_of([&] { aes_decrypt(credential_iv(), credential_key(), damaged); });
  EXPECT_THAT(wrong_length, ::testing::MatchesRegex("\n(" + line + ")+"));
  EXPECT_THAT(wrong_length, ::testing::HasSubstr("wrong final block length\n"));

  const std::string padding = failure_of([&] { aes_decrypt(credential_iv(), credential_key(), bad_padding); });
  EXPECT_THAT(padding, ::testing::MatchesRegex("\n(" + line + ")+"));
  EXPECT_THAT(padding, ::testing::HasSubstr("bad decrypt\n"));
}

}  // namespace
}  // namespace talkgate::Utilities
