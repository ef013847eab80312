// The translator's side of the sealed credentials: read one value from the credential
// file, decode it and decrypt it. A value that cannot be decrypted (missing file,
// section or key, damaged or lower-case text) gives an empty credential and the line
// "decrypt(). Exception: <message>" in the debug log, whatever the debug switch says.
//
// Thread safety: any thread; OpenSSL errors are read from the calling thread's queue.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "talkgate/debug_log.h"

namespace talkgate {

// The sealed value of `key` ("Username" or "Password"), however long it is; the
// default text when the file, section or key is missing.
std::u16string read_sealed_value(std::u16string_view key);

// Cipher bytes to 8-bit text under the fixed key; never throws. Errors that an earlier,
// unrelated OpenSSL call left on this thread are discarded first: they are not ours.
std::string decrypt(std::span<const std::uint8_t> cipher, DebugLog& log, std::int32_t instance) noexcept;

// read_sealed_value, decode, decrypt: the credential as the translator object keeps it.
std::string load_credential(std::u16string_view key, DebugLog& log, std::int32_t instance);

}  // namespace talkgate
