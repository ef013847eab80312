// Shared libraries (dlopen) and the resources a module carries.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace win32 {

// One dlopen reference, closed on destruction.
class SharedLibrary {
 public:
  // Throws std::runtime_error with dlerror's text when the library cannot be loaded.
  explicit SharedLibrary(const std::filesystem::path& path);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  ~SharedLibrary();

  // Null when the library does not export `name`.
  void* symbol(const char* name) const;
  template <class Fn>
  Fn function(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  void* handle_;
};

// Full path of the module (library or program) that contains `address`.
std::filesystem::path module_path_of(const void* address);

// Resources of a module are files beside it: <module>.resources/<TYPE>/<ID>.
// Empty when the module carries no such resource.
std::optional<std::vector<std::byte>> find_resource(const std::filesystem::path& module, std::u16string_view type,
                                                    int id);

}  // namespace win32
