/*
 * Serves the translator class's one class factory, a function-local static handed out by
 * reference. Its AddRef and Release return fixed numbers and never delete, so reference counting
 * has no effect on its life. LockServer forwards to the module lock count that DllCanUnloadNow
 * reads.
 */
#include "com/class_factory.h"

#include "com/module.h"
#include "trans/talkgate_trans.h"

namespace talkgate {

using namespace win32;

namespace {

// Static for the life of the library: its reference count does not keep objects alive.
class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // An outer object may ask only for IUnknown, since aggregation needs the inner object's own
    // IUnknown.
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    // The output is already null here, so a failure in Create leaves the caller holding nothing.
    return CTalkgateTrans::Create(outer, iid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) ComModule::Lock();
    else ComModule::Unlock();
    return S_OK;
  }
};

}  // namespace

IClassFactory& TalkgateTransFactory() {
  static Factory factory;
  return factory;
}

}  // namespace talkgate
