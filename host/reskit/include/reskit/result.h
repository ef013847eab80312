#pragma once
// CResult: the host's 32-bit result code as its libraries pass it around.
// 0 is success; every failure the host libraries report is 0x20010001.
// A plain value type; safe to copy between threads.

#include <cstdint>

class CResult {
 public:
  static constexpr std::uint32_t kSuccess = 0;
  static constexpr std::uint32_t kFailure = 0x20010001;  // 536936449

  constexpr explicit CResult(std::uint32_t code = kSuccess) noexcept : m_code(code) {}

  constexpr std::uint32_t Code() const noexcept { return m_code; }
  constexpr bool Succeeded() const noexcept { return m_code == kSuccess; }

  friend constexpr bool operator==(CResult, CResult) noexcept = default;

 private:
  std::uint32_t m_code;
};
