// The registry's storage: an in-memory tree read from and written to registry.reg
// under the cross-process lock. Internal to the registry implementation.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "win32/registry.h"

namespace win32::detail {

struct RegistryNode {
  std::u16string name;                               // as first created
  std::map<std::u16string, RegistryNode> subkeys;    // by lower-case name
  std::map<std::u16string, RegistryValue> values;    // by lower-case name

  RegistryNode* find(std::u16string_view path);
  RegistryNode& create(std::u16string_view path);
  bool erase(std::u16string_view path);
};

// Runs `apply` on the tree under the lock; a writing transaction saves the tree after.
class RegistryTransaction {
 public:
  enum class Mode { Read, Write };
  explicit RegistryTransaction(Mode mode);
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;
  ~RegistryTransaction();

  RegistryNode& root(RegistryRoot root);
  void commit();

 private:
  Mode mode_;
  int lock_fd_ = -1;
  RegistryNode tree_;  // children are the two roots
};

std::string serialize_registry(const RegistryNode& tree);
RegistryNode parse_registry(std::string_view text);

}  // namespace win32::detail
