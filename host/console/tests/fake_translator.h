// FakeTranslatorClass: a translator class for testing the host console's side on its
// own. While it lives it is registered in the process's COM class table under
// kFakeTranslatorClsid; each object it creates records the host operations it receives,
// in order, and sends host events: an alarm-monitor event "poll N" (event ID N) from
// poll N, and the template's event 76 from the close. Like the real translator it
// creates the host's LAN communication object and asks it for its second interface.
//
// Thread safety: the journal is locked, since the console calls the initialisation on
// a thread of its own and may close from another.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/types.h"

namespace host_console::test {

inline constexpr win32::CLSID kFakeTranslatorClsid = win32::guid("{6A0F3E51-2B7C-4D18-9E43-0C5B7A2D9F11}");

struct FakeBehaviour {
  win32::HRESULT init_result = win32::S_OK;
  // The initialisation returns only once the close has been called, as a login does.
  bool init_waits_for_close = false;
  // The communication object is kept past the object's end (released by the class).
  bool keep_communication_object = false;
  // Runs at the end of poll N (1, 2, ...), on the polling thread.
  std::function<void(int poll)> after_poll = nullptr;
};

struct FakeJournal;

class FakeTranslatorClass {
 public:
  explicit FakeTranslatorClass(FakeBehaviour behaviour);
  FakeTranslatorClass(const FakeTranslatorClass&) = delete;
  FakeTranslatorClass& operator=(const FakeTranslatorClass&) = delete;
  ~FakeTranslatorClass();

  // Host operations as received, such as "Vrt_SetPanelID 9"; "destroyed" at the end.
  std::vector<std::string> calls() const;

 private:
  std::shared_ptr<FakeJournal> journal_;
  win32::DWORD cookie_ = 0;
};

}  // namespace host_console::test
