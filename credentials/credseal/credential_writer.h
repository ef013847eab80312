// Writing of the credential file "C:\ProgramData\Vrt\Quillon\TalkgateConfig.ini" (drive C
// mapped by the Windows layer).
//
// Working credentials are never lost: the new file is written and synced beside the old
// one, readable and writable by its owner only, and then renamed over it; when anything
// fails the old file stays as it was and the partial one is removed. Missing folders
// below drive C are created; drive C itself must exist.
#pragma once

#include <stdexcept>
#include <string_view>

namespace credseal {

// Failures name the path and the cause, fit to show the user.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void write_credential_file(std::string_view sealed_user, std::string_view sealed_password);

}  // namespace credseal
