/*
 * Communication object that counts itself in the shared counter from construction to destruction.
 * It frees itself when its atomic reference count falls to zero.
 */
#include "communication_object.h"

namespace host_comm {

using namespace win32;

ICommunication* CCommunicationObject::Create(std::shared_ptr<std::atomic<std::size_t>> live_objects) {
  return new CCommunicationObject(std::move(live_objects));
}

CCommunicationObject::CCommunicationObject(std::shared_ptr<std::atomic<std::size_t>> live_objects)
    : m_LiveObjects(std::move(live_objects)) {
  ++*m_LiveObjects;
}

CCommunicationObject::~CCommunicationObject() { --*m_LiveObjects; }

HRESULT CCommunicationObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // IUnknown and ICommunication both answer with the ICommunication base pointer, so the IUnknown
  // reached from any interface gives the same identity.
  if (iid == IID_IUnknown || iid == IID_ICommunication) {
    *object = static_cast<ICommunication*>(this);
  } else if (iid == IID_ICommunication2) {
    *object = static_cast<ICommunication2*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG CCommunicationObject::AddRef() { return ++m_References; }

ULONG CCommunicationObject::Release() {
  // The count returned comes from the decrement itself, never from a member read after delete.
  const ULONG left = --m_References;
  if (left == 0) delete this;
  return left;
}

}  // namespace host_comm
