// Credseal: seals the intercom platform's user name and password with the credential
// cipher, shows each step on the console and writes the credential file for Talkgate.
#include <cstdint>
#include <exception>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "credential_writer.h"
#include "talkgate/aes_cipher.h"
#include "talkgate/sealed_text.h"
#include "win32/drive.h"

namespace {

using namespace talkgate::Utilities;

// The codes the help text promises: 1 for a failure reported on standard error, 2 for a wrong
// argument count.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kUsage = "Illegal Invocation.  Should be: Credseal <username> <password>";

// Every stage of one credential, kept for the console report; plain views the command-line
// argument itself, which lives as long as the program.
struct SealedCredential {
  std::string_view plain;
  Bytes cipher;
  std::string decrypted;
  std::string sealed;
};

// Encrypts the value and decrypts it straight back so the console can show the round trip; sealed
// is the hex text that goes into the file. Cipher failures propagate as openssl_error or error.
SealedCredential seal(std::string_view plain) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size());
  Bytes cipher = aes_encrypt(credential_iv(), credential_key(), bytes);
  const Bytes decrypted = aes_decrypt(credential_iv(), credential_key(), cipher);
  std::string sealed = encode_sealed_text(cipher);
  return {plain, std::move(cipher), std::string(decrypted.begin(), decrypted.end()), std::move(sealed)};
}

void show(std::string_view label, const SealedCredential& credential) {
  std::cout << label << ": " << credential.plain << '\n' << "Encrypted " << label << ": ";
  // The raw cipher bytes are written as they are, not as text, so this line can hold control and
  // non-ASCII bytes.
  std::cout.write(reinterpret_cast<const char*>(credential.cipher.data()),
                  static_cast<std::streamsize>(credential.cipher.size()));
  std::cout << '\n'
            << "Encrypted " << label << " (hex): " << credential.sealed << '\n'
            << "Decrypted " << label << ": " << credential.decrypted << '\n'
            << '\n';
}

void show_help() {
  std::cout << "Usage: Credseal <username> <password>\n"
               "Seals the intercom platform's user name and password for Talkgate and writes them to\n"
               "C:\\ProgramData\\Vrt\\Quillon\\TalkgateConfig.ini, replacing an existing file only once the\n"
               "new one is complete. Drive C is the folder "
            << win32::drive_c_root()
            << " (set VRT_DRIVE_C to change it).\n"
               "\"--help\" as the only argument shows this text; a user name \"--help\" can still be\n"
               "sealed, since a password always follows it.\n"
               "Exit codes: 0 written, 1 failure (reason on standard error), 2 wrong number of arguments.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  // Starting at argv + 1 drops the program name, leaving only the user's arguments.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  // Only a lone "--help" asks for help; "--help" followed by a password is sealed as a user name,
  // and "--help" with two more arguments is a usage error.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    show_help();
    return 0;
  }
  if (arguments.size() != 2) {
    // The usage line goes to standard output, and no file is touched.
    std::cout << kUsage << '\n';
    return kExitUsage;
  }
  try {
    // Both values are sealed and shown before any file step, so a failing write still leaves the
    // whole report on the console.
    const SealedCredential user = seal(arguments[0]);
    show("Username", user);
    const SealedCredential password = seal(arguments[1]);
    show("User Password", password);
    std::cout.flush();  // the console lines come before any file step, also when it fails
    credseal::write_credential_file(user.sealed, password.sealed);
    return 0;
  } catch (const openssl_error& failure) {
    std::cerr << "Credseal: the cipher library failed:" << failure.what();
  } catch (const std::exception& failure) {
    std::cerr << "Credseal: " << failure.what() << '\n';
  }
  return kExitFailure;
}
