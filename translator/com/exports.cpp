// The four exports of the library, as COM loads an in-process server.
#include "com/class_factory.h"
#include "com/module.h"
#include "talkgate/identifiers.h"
#include "win32/module.h"

using namespace win32;
using talkgate::ComModule;

extern "C" {

// Unloading is allowed only when no objects and no LockServer locks remain.
HRESULT DllCanUnloadNow() { return ComModule::LockCount() == 0 ? S_OK : S_FALSE; }

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Only the translator class is served. The factory's QueryInterface decides which interfaces it
  // gives out.
  if (clsid != talkgate::CLSID_TalkgateTrans) return CLASS_E_CLASSNOTAVAILABLE;
  return talkgate::TalkgateTransFactory().QueryInterface(iid, object);
}

HRESULT DllRegisterServer() {
  // The address of this function locates this library's own file, and that path is what gets
  // registered.
  return ComModule::Register(module_path_of(reinterpret_cast<const void*>(&DllRegisterServer)));
}

HRESULT DllUnregisterServer() { return ComModule::Unregister(); }

}  // extern "C"
