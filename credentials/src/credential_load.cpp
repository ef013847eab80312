/*
 * Reads a sealed value from the credential file with the profile reader, decodes the hex and
 * decrypts it, turning every failure into an empty string and one log line. load_credential chains
 * the three steps. decrypt is the only step that catches, and it clears this thread's OpenSSL
 * queue first so that errors left by other code do not fail it.
 */
#include "talkgate/credential_load.h"

#include <openssl/err.h>

#include <exception>
#include <vector>

#include "talkgate/aes_cipher.h"
#include "talkgate/credential_file.h"
#include "talkgate/sealed_text.h"
#include "win32/profile.h"

namespace talkgate {

namespace {

constexpr win32::DWORD kFirstBufferSize = 128;

// Never lets an exception out, so decrypt can stay noexcept.
void log_failure(DebugLog& log, std::int32_t instance, std::string_view message) noexcept {
  try {
    log.Write(instance, std::string("decrypt(). Exception: ").append(message));
  } catch (...) {
    // Out of memory while composing the line: the empty credential still tells the story.
  }
}

}  // namespace

std::u16string read_sealed_value(std::u16string_view key) {
  const std::u16string key_name(key);
  // The reader cuts a value to the buffer; grow until the whole value fits.
  std::vector<char16_t> buffer(kFirstBufferSize);
  for (;;) {
    const auto size = static_cast<win32::DWORD>(buffer.size());
    const win32::DWORD length = win32::GetPrivateProfileStringW(kCredentialSection, key_name.c_str(),
                                                                kMissingValueDefault, buffer.data(), size,
                                                                kCredentialFilePath);
    // A length below size - 1 shows the value fitted; otherwise it may have been cut, so the
    // buffer doubles (128, 256, 512, ...) and the read repeats.
    if (length < size - 1) return std::u16string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string decrypt(std::span<const std::uint8_t> cipher, DebugLog& log, std::int32_t instance) noexcept {
  try {
    // Drops errors other code left on this thread; without this, the queue check in run_cipher
    // would reject a good value.
    ERR_clear_error();
    const Utilities::Bytes plain =
        Utilities::aes_decrypt(Utilities::credential_iv(), Utilities::credential_key(), cipher);
    return std::string(plain.begin(), plain.end());
  } catch (const std::exception& failure) {
    log_failure(log, instance, failure.what());
  } catch (...) {
    // An exception not derived from std::exception still gives a log line, just with an empty
    // message.
    log_failure(log, instance, "");
  }
  return {};
}

std::string load_credential(std::u16string_view key, DebugLog& log, std::int32_t instance) {
  return decrypt(Utilities::decode_sealed_text(read_sealed_value(key)), log, instance);
}

}  // namespace talkgate
