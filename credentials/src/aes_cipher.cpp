/*
 * Runs AES-256-CBC in either direction through one shared routine and hands out copies of the
 * fixed key and initialisation vector. aes_encrypt and aes_decrypt only choose the direction.
 * run_cipher checks the sizes, makes a fresh context, feeds the whole input in one update and then
 * the padded final block, checking the OpenSSL error queue after each step.
 */
#include "talkgate/aes_cipher.h"

#include <openssl/evp.h>

#include <array>
#include <limits>
#include <memory>

#include "openssl_check.h"

namespace talkgate::Utilities {

namespace {

constexpr std::array<std::uint8_t, 32> kKey = {
    0xE9, 0xA4, 0x6A, 0x7E, 0x2D, 0x26, 0xF3, 0x7D, 0x7C, 0x07, 0xD2, 0xE7, 0x3A, 0x7A, 0x6D, 0x74,
    0xB9, 0xC6, 0x7E, 0x9D, 0x9B, 0x4E, 0x1F, 0x77, 0x42, 0xD4, 0xD2, 0xC5, 0x8D, 0x8B, 0x9E, 0x26};
constexpr std::array<std::uint8_t, 16> kIv = {0x5B, 0x1E, 0x0C, 0x7A, 0x93, 0xD2, 0x4F, 0x60,
                                              0xA8, 0xB3, 0x17, 0x6E, 0x2C, 0x9D, 0x04, 0xF1};
constexpr int kBlockSize = 16;

// Lets unique_ptr free the context on every exit, including the throws from the checks below.
struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// The values are the enc argument of EVP_CipherInit_ex: 1 encrypts, 0 decrypts.
enum class Direction { decrypt = 0, encrypt = 1 };

Bytes run_cipher(Direction direction, std::span<const std::uint8_t> iv, std::span<const std::uint8_t> key,
                 std::span<const std::uint8_t> input) {
  // OpenSSL reads exactly 32 and 16 bytes from these pointers, whatever we hold.
  if (key.size() != kKey.size() || iv.size() != kIv.size())
    throw error("AES-256-CBC needs a 32-byte key and a 16-byte initialisation vector");
  // Keeps the input size, and the output size that can be one block larger, within the int lengths
  // OpenSSL takes.
  if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - kBlockSize))
    throw error("AES-256-CBC input too large");

  const std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
  // Fails on any error left queued before this call as well as one from the allocation; the next
  // check then catches a null context with an empty queue.
  check_openssl_queue();
  check_openssl(context != nullptr, "EVP_CIPHER_CTX_new");
  check_openssl(EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(),
                                  static_cast<int>(direction)) == 1,
                "EVP_CipherInit_ex");

  // With padding the two steps together write at most one block more than the input, so this
  // buffer is large enough: 20 plain bytes give 32.
  Bytes output(input.size() + kBlockSize);
  int update_size = 0;
  check_openssl(EVP_CipherUpdate(context.get(), output.data(), &update_size, input.data(),
                                 static_cast<int>(input.size())) == 1,
                "EVP_CipherUpdate");
  int final_size = 0;
  // The final step writes after the update's output; when decrypting it checks and strips the
  // padding, which is where a wrong key or cut data fails.
  check_openssl(EVP_CipherFinal_ex(context.get(), output.data() + update_size, &final_size) == 1,
                "EVP_CipherFinal_ex");
  // Trims to what both steps wrote, e.g. 32 bytes for 20 plain bytes, and 20 again when those 32
  // are decrypted.
  output.resize(static_cast<std::size_t>(update_size) + static_cast<std::size_t>(final_size));
  return output;
}

}  // namespace

Bytes credential_key() { return Bytes(kKey.begin(), kKey.end()); }

Bytes credential_iv() { return Bytes(kIv.begin(), kIv.end()); }

Bytes aes_encrypt(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> key,
                  std::span<const std::uint8_t> plain) {
  return run_cipher(Direction::encrypt, iv, key, plain);
}

Bytes aes_decrypt(std::span<const std::uint8_t> iv, std::span<const std::uint8_t> key,
                  std::span<const std::uint8_t> cipher) {
  return run_cipher(Direction::decrypt, iv, key, cipher);
}

}  // namespace talkgate::Utilities
