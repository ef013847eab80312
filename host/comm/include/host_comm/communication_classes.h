// CommunicationClasses: the host's two communication-object classes, LAN
// {9FFA9AC7-81F0-4169-B878-8434E4AE7885} and serial {A07FBF65-4427-11D2-8B5C-00A0C91FDE82},
// registered in this process's COM class table (CoRegisterClassObject) for as long as
// the registration lives, as the host does before it creates a translator. Objects of
// either class answer IUnknown, ICommunication and ICommunication2 and nothing else.
//
// It also counts the objects alive, so that the host can tell at the end whether the
// translator released everything it created.
//
// Thread safety: the classes and their objects may be used from any thread (reference
// counts are atomic). Construct and destroy the registration on one thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "win32/types.h"

namespace host_comm {

class CommunicationClasses {
 public:
  // Throws std::runtime_error when the class table refuses a registration.
  CommunicationClasses();
  CommunicationClasses(const CommunicationClasses&) = delete;
  CommunicationClasses& operator=(const CommunicationClasses&) = delete;
  // Revokes both classes; objects still alive stay valid until released.
  ~CommunicationClasses();

  // Communication objects created through these classes and not yet released.
  std::size_t live_objects() const;

 private:
  std::shared_ptr<std::atomic<std::size_t>> live_objects_;
  win32::DWORD lan_cookie_ = 0;
  win32::DWORD serial_cookie_ = 0;
};

}  // namespace host_comm
