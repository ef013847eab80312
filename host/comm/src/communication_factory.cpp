/*
 * Class factory that hands out new communication objects, all counting into the shared live-object
 * counter. It deletes itself when its atomic reference count reaches zero.
 */
#include "communication_factory.h"

#include "communication_object.h"

namespace host_comm {

using namespace win32;

IClassFactory* CCommunicationFactory::Create(std::shared_ptr<std::atomic<std::size_t>> live_objects) {
  return new CCommunicationFactory(std::move(live_objects));
}

HRESULT CCommunicationFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IClassFactory*>(this);
  AddRef();
  return S_OK;
}

ULONG CCommunicationFactory::AddRef() { return ++m_References; }

ULONG CCommunicationFactory::Release() {
  const ULONG left = --m_References;
  if (left == 0) delete this;
  return left;
}

HRESULT CCommunicationFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ICommunication* created = CCommunicationObject::Create(m_LiveObjects);
  // On success, QueryInterface adds a second reference. On refusal the object keeps only the one
  // reference Create gave, so the Release below deletes it and the live count drops back.
  const HRESULT hr = created->QueryInterface(iid, object);
  created->Release();  // the caller's reference, if any, is the one QueryInterface added
  return hr;
}

HRESULT CCommunicationFactory::LockServer(BOOL) { return S_OK; }

}  // namespace host_comm
