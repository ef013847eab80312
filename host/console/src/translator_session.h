// TranslatorSession: the host's hold on one translator object. Construction creates
// the object by class ID through the COM runtime (the registry names the library, which
// is loaded with dlopen), takes its host interfaces, finds its IDistributeEvent
// connection point and advises the host's event sink; destruction unadvises and then
// releases every interface. Each host operation is a thin call that returns the
// translator's HRESULT.
//
// Thread safety: one thread, with one exception the translator allows: while
// init_communication() runs on a second thread, close() may be called to end it.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "talkgate/host_interfaces.h"
#include "win32/com_ptr.h"
#include "win32/connection_point.h"

namespace host_console {

// A host step the translator refused; `step` names the operation.
class ComError : public std::runtime_error {
 public:
  ComError(std::string step, win32::HRESULT hr);
  const std::string& step() const { return step_; }
  win32::HRESULT result() const { return result_; }

 private:
  std::string step_;
  win32::HRESULT result_;
};

class TranslatorSession {
 public:
  // Throws ComError for the creation, a missing ITranslate or IComConfig, or a refused
  // connection point or Advise.
  TranslatorSession(const win32::CLSID& clsid, win32::IUnknown* sink);
  TranslatorSession(const TranslatorSession&) = delete;
  TranslatorSession& operator=(const TranslatorSession&) = delete;
  ~TranslatorSession();

  // Panel ID, communication type 1 (LAN), primary IP and, when given, the platform port
  // (IComConfig2 operation 7). Throws ComError.
  void configure(std::int32_t panel_id, std::uint32_t platform_address, std::optional<std::int32_t> port);

  win32::HRESULT create_communication_object();
  // Blocks for the platform login; close() from another thread ends it.
  win32::HRESULT init_communication();
  win32::HRESULT poll();
  win32::HRESULT close();

  // E_NOINTERFACE when the translator does not offer IIntercom.
  win32::HRESULT place_call(std::int32_t from, std::int32_t to, std::int32_t priority);
  win32::HRESULT cancel_call(std::int32_t station);
  win32::HRESULT system_status(talkgate::_SYSTEM_STATUS& status);

 private:
  win32::ComPtr<talkgate::ITranslate> translate_;
  win32::ComPtr<talkgate::IComConfig> config_;
  win32::ComPtr<talkgate::IComConfig2> config2_;  // optional
  win32::ComPtr<talkgate::IIntercom> intercom_;   // optional
  win32::ComPtr<win32::IConnectionPoint> events_;
  win32::DWORD cookie_ = 0;
};

}  // namespace host_console
