/*
 * Renders an HRESULT as eight upper-case hex digits of its bit pattern, followed in parentheses by
 * its symbolic name when one is known.
 */
#include "hresult_text.h"

#include <fmt/format.h>

namespace host_console {

namespace {

const char* hresult_name(win32::HRESULT hr) {
  using namespace win32;
  // Only the codes listed here have names; any other value yields nullptr, and then
  // describe_hresult prints the hex alone.
  switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_FAIL: return "E_FAIL";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_ACCESSDENIED: return "E_ACCESSDENIED";
    case CLASS_E_NOAGGREGATION: return "CLASS_E_NOAGGREGATION";
    case CLASS_E_CLASSNOTAVAILABLE: return "CLASS_E_CLASSNOTAVAILABLE";
    case REGDB_E_CLASSNOTREG: return "REGDB_E_CLASSNOTREG";
    case CONNECT_E_NOCONNECTION: return "CONNECT_E_NOCONNECTION";
    case CONNECT_E_ADVISELIMIT: return "CONNECT_E_ADVISELIMIT";
    case CO_E_DLLNOTFOUND: return "CO_E_DLLNOTFOUND";
    case CO_E_ERRORINDLL: return "CO_E_ERRORINDLL";
    default: return nullptr;
  }
}

}  // namespace

std::string describe_hresult(win32::HRESULT hr) {
  // The unsigned cast prints failure codes without a minus sign, and {:08X} pads to eight digits,
  // so S_FALSE prints as 0x00000001 (S_FALSE).
  const auto bits = static_cast<std::uint32_t>(hr);
  if (const char* name = hresult_name(hr)) return fmt::format("0x{:08X} ({})", bits, name);
  return fmt::format("0x{:08X}", bits);
}

}  // namespace host_console
