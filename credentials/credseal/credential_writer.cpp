/*
 * Builds the credential file's text from the two sealed values and puts it in place in one step.
 * write_credential_file checks that the drive C folder exists and creates the credential folder. A
 * PendingFile then takes the text: its constructor makes an owner-only temporary file beside the
 * target, write stores every byte, and replace syncs, closes and renames it over the target. Any
 * failure throws WriteError naming the path and cause. The PendingFile destructor then removes the
 * temporary file, so the old file is left as it was and nothing new remains beside it.
 */
#include "credential_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "talkgate/credential_file.h"
#include "win32/drive.h"
#include "win32/text.h"

namespace credseal {

namespace {

namespace fs = std::filesystem;

std::string in_quotes(const fs::path& path) { return "\"" + path.string() + "\""; }

// Text for whatever errno holds at the moment this is called.
std::string last_error() { return std::generic_category().message(errno); }

// The section and key names come from the shared UTF-16 constants the reader also uses, so the two
// sides name the same entries; sealed values "AB" and "CD" give
// "[WAMP_UserCredentials]\r\nUsername=AB\r\nPassword=CD\r\n".
std::string file_content(std::string_view sealed_user, std::string_view sealed_password) {
  const std::string section = win32::narrow_low8(talkgate::kCredentialSection);
  const std::string user_key = win32::narrow_low8(talkgate::kUserNameKey);
  const std::string password_key = win32::narrow_low8(talkgate::kPasswordKey);
  return "[" + section + "]\r\n" + user_key + "=" + std::string(sealed_user) + "\r\n" + password_key + "=" +
         std::string(sealed_password) + "\r\n";
}

// The error code is ignored, so a root that cannot be inspected counts as missing; the message
// says whether the path came from VRT_DRIVE_C or is the default.
void require_drive_c(const fs::path& root) {
  std::error_code ignored;
  if (fs::is_directory(root, ignored)) return;
  if (std::getenv("VRT_DRIVE_C"))
    throw WriteError("the drive C folder " + in_quotes(root) + " named by VRT_DRIVE_C does not exist");
  throw WriteError("the default drive C folder " + in_quotes(root) +
                   " does not exist; create it or set VRT_DRIVE_C to the drive C folder");
}

// A new file beside the target, owner-only, removed again unless it replaced the target.
class PendingFile {
 public:
  // mkstemp replaces the six X's in the buffer in place, which is why path_ is a mutable string
  // and afterwards holds the real name.
  explicit PendingFile(const fs::path& target) : path_(target.string() + ".XXXXXX") {
    descriptor_ = ::mkstemp(path_.data());  // created readable and writable by its owner only
    if (descriptor_ < 0)
      throw WriteError("cannot write in the folder " + in_quotes(target.parent_path()) + ": " + last_error());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Unlinks on every exit that did not reach a successful rename, a failed rename included, so
    // no temporary file stays beside the target.
    if (!replaced_) ::unlink(path_.c_str());
  }

  void write(std::string_view data) {
    // write may store fewer bytes than asked, so the loop resumes after what was stored; a call
    // interrupted by a signal is retried.
    while (!data.empty()) {
      const ssize_t written = ::write(descriptor_, data.data(), data.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) fail("cannot write");
      data.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void replace(const fs::path& target) {
    // Syncing before the rename means the target name only ever points at data already on disk.
    if (::fsync(descriptor_) != 0) fail("cannot write");
    const int descriptor = descriptor_;
    // The descriptor is marked closed before close runs, so the destructor never closes it a
    // second time, even when close fails.
    descriptor_ = -1;
    if (::close(descriptor) != 0) fail("cannot write");
    // rename swaps the target in one step, so readers see either the whole old file or the whole
    // new one.
    if (::rename(path_.c_str(), target.c_str()) != 0) fail("cannot rename to " + in_quotes(target));
    replaced_ = true;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw WriteError(what + " " + in_quotes(path_) + ": " + last_error() + "; the old credential file is unchanged");
  }

  std::string path_;
  int descriptor_ = -1;
  bool replaced_ = false;
};

}  // namespace

void write_credential_file(std::string_view sealed_user, std::string_view sealed_password) {
  // Checked first, so a missing drive C gets its own message and no folders are created under a
  // root that does not exist.
  require_drive_c(win32::drive_c_root());
  const fs::path folder = win32::map_windows_path(talkgate::kCredentialFolder);
  std::error_code error;
  // Folders that already exist are not an error; a plain file standing where a folder belongs is.
  fs::create_directories(folder, error);
  if (error) throw WriteError("cannot create the credential folder " + in_quotes(folder) + ": " + error.message());

  const fs::path target = folder / talkgate::kCredentialFileName;
  PendingFile file(target);
  file.write(file_content(sealed_user, sealed_password));
  file.replace(target);
}

}  // namespace credseal
