/*
 * Wraps dlopen-based library loading, finds the loaded file that holds an address, and reads
 * module resources stored as files at "<module>.resources/<type>/<id>". SharedLibrary owns one
 * handle, and a move leaves the source null so only one owner calls dlclose.
 */
#include "win32/module.h"

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "win32/text.h"

namespace win32 {

// RTLD_NOW resolves every symbol at load time, so unresolved symbols make this constructor throw
// with dlerror's message.
SharedLibrary::SharedLibrary(const std::filesystem::path& path) : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW)) {
  if (!handle_) {
    const char* why = dlerror();
    throw std::runtime_error(why ? why : "cannot load " + path.string());
  }
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

std::filesystem::path module_path_of(const void* address) {
  Dl_info info{};
  // An address in no loaded file gives an empty path; a name that cannot be canonicalised is
  // returned as given.
  if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
  std::error_code ignored;
  auto path = std::filesystem::canonical(info.dli_fname, ignored);
  return path.empty() ? std::filesystem::path(info.dli_fname) : path;
}

std::optional<std::vector<std::byte>> find_resource(const std::filesystem::path& module, std::u16string_view type,
                                                    int id) {
  const auto file = std::filesystem::path(module.string() + ".resources") / utf16_to_utf8(type) / std::to_string(id);
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> data(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) data[i] = static_cast<std::byte>(bytes[i]);
  return data;
}

}  // namespace win32
