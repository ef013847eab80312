/*
 * Stores the emulated registry as a tree of case-insensitive nodes and moves it to and from a text
 * file in the .reg layout. A RegistryTransaction takes a flock on a separate lock file, shared for
 * reading and exclusive for writing. It loads the whole file into its tree and holds the lock
 * until destruction. commit serialises the tree to a temporary file and renames it over the old
 * one.
 */
#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "win32/drive.h"
#include "win32/text.h"

namespace win32::detail {

namespace {

// Empty parts are skipped, so doubled, leading or trailing backslashes change nothing; the views
// point into path, which must outlive them.
std::vector<std::u16string_view> split_path(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find(u'\\');
    const auto part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::u16string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Output is UTF-8 with a backslash before each backslash and double quote.
std::string quote(std::u16string_view text) {
  std::string out = "\"";
  for (char c : utf16_to_utf8(text)) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// Reads a quoted text at the front of `line`; leaves `line` after the closing quote.
std::optional<std::u16string> unquote(std::string_view& line) {
  if (line.empty() || line.front() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i < line.size(); ++i) {
    // A backslash makes the next byte literal, so an escaped quote does not end the text; a line
    // with no closing quote gives nullopt.
    if (line[i] == '\\' && i + 1 < line.size()) {
      text.push_back(line[++i]);
    } else if (line[i] == '"') {
      line.remove_prefix(i + 1);
      return utf8_to_utf16(text);
    } else {
      text.push_back(line[i]);
    }
  }
  return std::nullopt;
}

void serialize_node(const RegistryNode& node, const std::u16string& path, std::string& out) {
  // Every key gets a header, even one without values, so empty keys survive a save and reload.
  out += "\n[" + utf16_to_utf8(path) + "]\n";
  for (const auto& [key, value] : node.values) {
    out += value.name.empty() ? std::string("@") : quote(value.name);
    if (const auto* text = std::get_if<std::u16string>(&value.data)) {
      out += "=" + quote(*text) + "\n";
    } else {
      char dword[32];
      // Eight lower-case hex digits, e.g. 255 becomes "dword:000000ff".
      std::snprintf(dword, sizeof dword, "=dword:%08x\n", std::get<std::uint32_t>(value.data));
      out += dword;
    }
  }
  for (const auto& [key, child] : node.subkeys) serialize_node(child, path + u"\\" + child.name, out);
}

// A separate lock file keeps the flock valid across commit, whose rename puts a new file in place
// of registry.reg.
std::filesystem::path lock_file() { return registry_file().parent_path() / "registry.lock"; }

}  // namespace

RegistryNode* RegistryNode::find(std::u16string_view path) {
  RegistryNode* node = this;
  for (auto part : split_path(path)) {
    auto it = node->subkeys.find(ascii_lower(part));
    if (it == node->subkeys.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

RegistryNode& RegistryNode::create(std::u16string_view path) {
  RegistryNode* node = this;
  for (auto part : split_path(path)) {
    // try_emplace leaves an existing child untouched, so its name keeps the spelling of whoever
    // created it first.
    auto [it, inserted] = node->subkeys.try_emplace(ascii_lower(part));
    if (inserted) it->second.name = std::u16string(part);
    node = &it->second;
  }
  return *node;
}

bool RegistryNode::erase(std::u16string_view path) {
  auto parts = split_path(path);
  if (parts.empty()) return false;
  RegistryNode* parent = this;
  // Walk to the parent of the last part; an empty path or a missing step means nothing to erase,
  // otherwise the whole subtree goes.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = parent->subkeys.find(ascii_lower(parts[i]));
    if (it == parent->subkeys.end()) return false;
    parent = &it->second;
  }
  return parent->subkeys.erase(ascii_lower(parts.back())) > 0;
}

std::string serialize_registry(const RegistryNode& tree) {
  std::string out = "Windows Registry Editor Version 5.00\n";
  for (const auto& [key, root] : tree.subkeys) serialize_node(root, root.name, out);
  return out;
}

// Lines that are neither a header nor a valid value after a header are skipped, and a later
// duplicate value replaces an earlier one.
RegistryNode parse_registry(std::string_view text) {
  RegistryNode tree;
  RegistryNode* current = nullptr;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = &tree.create(utf8_to_utf16(line.substr(1, line.size() - 2)));
      continue;
    }
    if (!current || line.empty()) continue;
    std::u16string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (auto quoted = unquote(line)) {
      name = std::move(*quoted);
    } else {
      continue;
    }
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    RegistryValue value{name, std::u16string()};
    if (line.starts_with("dword:")) {
      std::uint32_t number = 0;
      const auto digits = line.substr(6);
      // Only the error code is checked: "dword:ff" gives 255, text after the digits is ignored,
      // and a value over 32 bits skips the line.
      if (std::from_chars(digits.data(), digits.data() + digits.size(), number, 16).ec != std::errc()) continue;
      value.data = number;
    } else if (auto data = unquote(line)) {
      value.data = std::move(*data);
    } else {
      continue;
    }
    current->values[ascii_lower(name)] = std::move(value);
  }
  return tree;
}

RegistryTransaction::RegistryTransaction(Mode mode) : mode_(mode) {
  std::filesystem::create_directories(registry_file().parent_path());
  lock_fd_ = ::open(lock_file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ < 0) throw std::system_error(errno, std::generic_category(), "open " + lock_file().string());
  // flock can be interrupted by a signal; only EINTR retries, and any other error closes the file
  // and throws.
  while (::flock(lock_fd_, mode == Mode::Read ? LOCK_SH : LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int error = errno;
      ::close(lock_fd_);
      throw std::system_error(error, std::generic_category(), "lock " + lock_file().string());
    }
  }
  try {
    std::ifstream in(registry_file(), std::ios::binary);
    if (in) tree_ = parse_registry(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  } catch (...) {
    ::close(lock_fd_);  // the destructor does not run for a half-made transaction
    throw;
  }
}

RegistryTransaction::~RegistryTransaction() { ::close(lock_fd_); }

RegistryNode& RegistryTransaction::root(RegistryRoot root) { return tree_.create(root_name(root)); }

void RegistryTransaction::commit() {
  if (mode_ != Mode::Write) return;
  const auto target = registry_file();
  const auto temporary = std::filesystem::path(target.string() + ".new");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << serialize_registry(tree_);
    out.flush();
    if (!out) throw std::system_error(EIO, std::generic_category(), "write " + temporary.string());
  }
  // The rename replaces the target in one step, so a crash while writing leaves the old
  // registry.reg intact; a failed write throws before this and leaves only the .new file.
  std::filesystem::rename(temporary, target);
}

}  // namespace win32::detail
