// Fuzzes the translator's unsealing of credentials with three readings of one input:
//  - as the credential file: both values are read, decoded and decrypted the way the
//    translator object loads them (any length, any bytes, never an exception);
//  - as a sealed text (UTF-16 units, little-endian pairs): whatever decrypts must be
//    the one plain text that seals back to exactly the decoded cipher bytes, since CBC
//    under a fixed key and initialisation vector with checked padding is one-to-one;
//  - as a plain credential: sealing it and unsealing the text gives it back.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "talkgate/aes_cipher.h"
#include "talkgate/credential_file.h"
#include "talkgate/credential_load.h"
#include "talkgate/debug_log.h"
#include "talkgate/sealed_text.h"
#include "testing/scoped_drive_c.h"
#include "win32/drive.h"

namespace {

using talkgate::Utilities::Bytes;

constexpr std::int32_t kInstance = 1;

const win32::test::ScopedDriveC& drive() {
  static const win32::test::ScopedDriveC folder;
  return folder;
}

void require(bool condition) {
  if (!condition) std::abort();
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Bytes seal(std::span<const std::uint8_t> plain) {
  namespace u = talkgate::Utilities;
  return u::aes_encrypt(u::credential_iv(), u::credential_key(), plain);
}

void load_as_credential_file(std::span<const std::uint8_t> input) {
  {
    std::ofstream file(win32::map_windows_path(std::u16string_view(talkgate::kCredentialFilePath)),
                       std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    require(static_cast<bool>(file));
  }
  auto& log = talkgate::DebugLog::Instance();
  talkgate::load_credential(talkgate::kUserNameKey, log, kInstance);
  talkgate::load_credential(talkgate::kPasswordKey, log, kInstance);
}

void unseal_as_text(std::span<const std::uint8_t> input) {
  std::u16string sealed;
  for (std::size_t i = 0; i + 1 < input.size(); i += 2)
    sealed.push_back(static_cast<char16_t>(input[i] | input[i + 1] << 8));
  const Bytes cipher = talkgate::Utilities::decode_sealed_text(sealed);
  require(cipher.size() == sealed.size() / 2);
  const std::string plain = talkgate::decrypt(cipher, talkgate::DebugLog::Instance(), kInstance);
  // An empty result is either a failure or the sealed empty credential; neither has
  // more to check.
  if (!plain.empty()) require(seal(bytes_of(plain)) == cipher);
}

void round_trip(std::span<const std::uint8_t> plain) {
  const std::string sealed = talkgate::Utilities::encode_sealed_text(seal(plain));
  require(sealed.size() == 32 * (plain.size() / 16 + 1));
  const std::u16string wide(sealed.begin(), sealed.end());
  const std::string unsealed =
      talkgate::decrypt(talkgate::Utilities::decode_sealed_text(wide), talkgate::DebugLog::Instance(), kInstance);
  require(bytes_of(unsealed).size() == plain.size() &&
          std::equal(plain.begin(), plain.end(), bytes_of(unsealed).begin()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories(drive().path("ProgramData/Vrt/Quillon"));
  std::filesystem::create_directories(drive().path("ProgramData/Vrt/logs"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  load_as_credential_file(input);
  unseal_as_text(input);
  round_trip(input);
  return 0;
}
