// The text form of a sealed credential: its cipher bytes as hexadecimal digits.
//
// Thread safety: pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "talkgate/aes_cipher.h"

namespace talkgate::Utilities {

// Two digits of "0123456789ABCDEF" per byte, high half first, no separators.
std::string encode_sealed_text(std::span<const std::uint8_t> cipher);

// The translator's reading, which validates nothing: of each character only its low 8
// bits c count; a digit is c - 48 when c, as a signed 8-bit number, is at most '9', else
// c - 55; each pair gives (first * 16 + second) modulo 256; an odd last digit is dropped.
// Lower-case or foreign characters thus give other bytes, and decryption then fails.
Bytes decode_sealed_text(std::u16string_view sealed);

}  // namespace talkgate::Utilities
