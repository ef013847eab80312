/*
 * Converts cipher bytes to upper-case hex digits and back, without validating the text.
 */
#include "talkgate/sealed_text.h"

namespace talkgate::Utilities {

namespace {

int digit_value(char16_t unit) {
  const auto c = static_cast<std::int8_t>(unit & 0xFF);
  // 'A' (65) gives 10 and '7' (55) gives 7, so "A7" decodes to 167; a lower-case 'a' (97) gives 42
  // and spoils the byte.
  return c <= '9' ? c - 48 : c - 55;
}

}  // namespace

std::string encode_sealed_text(std::span<const std::uint8_t> cipher) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string sealed;
  sealed.reserve(cipher.size() * 2);
  for (const std::uint8_t byte : cipher) {
    sealed.push_back(kDigits[byte >> 4]);
    sealed.push_back(kDigits[byte & 0x0F]);
  }
  return sealed;
}

Bytes decode_sealed_text(std::u16string_view sealed) {
  Bytes cipher;
  cipher.reserve(sealed.size() / 2);
  // Stopping when i + 1 reaches the size drops an odd last digit.
  for (std::size_t i = 0; i + 1 < sealed.size(); i += 2)
    cipher.push_back(static_cast<std::uint8_t>(digit_value(sealed[i]) * 16 + digit_value(sealed[i + 1])));
  return cipher;
}

}  // namespace talkgate::Utilities
