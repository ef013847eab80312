/*
 * Registers one class factory for each communication class in the COM class table and revokes both
 * when the registration ends. Every factory and object shares one atomic counter of live objects,
 * which live_objects reads.
 */
#include "host_comm/communication_classes.h"

#include <stdexcept>

#include "communication_factory.h"
#include "host_comm/communication_interfaces.h"
#include "win32/com.h"
#include "win32/com_ptr.h"

namespace host_comm {

using namespace win32;

namespace {

DWORD RegisterFactory(REFCLSID clsid, const std::shared_ptr<std::atomic<std::size_t>>& live_objects) {
  // The class table keeps its own reference; ours goes when this scope ends.
  const auto factory = ComPtr<IClassFactory>::adopt(CCommunicationFactory::Create(live_objects));
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
    throw std::runtime_error("cannot register the communication class " + format_guid(clsid));
  return cookie;
}

}  // namespace

// live_objects_ is declared before the cookies, so it already exists when the first factory
// receives it.
CommunicationClasses::CommunicationClasses()
    : live_objects_(std::make_shared<std::atomic<std::size_t>>(0)),
      lan_cookie_(RegisterFactory(CLSID_LanCommunication, live_objects_)) {
  try {
    serial_cookie_ = RegisterFactory(CLSID_SerialCommunication, live_objects_);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the LAN registration made above
    // is revoked here before rethrowing.
    CoRevokeClassObject(lan_cookie_);
    throw;
  }
}

CommunicationClasses::~CommunicationClasses() {
  CoRevokeClassObject(serial_cookie_);
  CoRevokeClassObject(lan_cookie_);
}

std::size_t CommunicationClasses::live_objects() const { return *live_objects_; }

}  // namespace host_comm
