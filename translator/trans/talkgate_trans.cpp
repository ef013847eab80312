/*
 * Creates the translator, reads its configuration and gives it its COM identity. Create allocates
 * an object and hands it out through the inner unknown; the constructor locks the module and reads
 * the debug switch, the audio-event codes and the sealed credentials, writing the banner only when
 * the switch is on. The public IUnknown methods delegate to the controlling unknown, which is the
 * inner one unless the object is aggregated; the inner one counts references and deletes the
 * object at zero. The audio-event codes are shared by the process, so each construction overwrites
 * them for every object.
 */
#include "trans/talkgate_trans.h"

#include <fmt/format.h>

#include <new>

#include "com/module.h"
#include "platform/wamp_client.h"
#include "talkgate/credential_load.h"
#include "talkgate/identifiers.h"
#include "win32/profile.h"

namespace talkgate {

using namespace win32;

namespace {

constexpr char kSoftwareVersion[] = "1.0.1";
constexpr char kBannerRule[] = "------------------------------------------------------";

// A missing key or a non-numeric value such as "on" reads as 0 and turns the log off; any non-zero
// number, such as 2, turns it on.
bool DebugSwitchOn() { return GetPrivateProfileIntW(u"Talkgate", u"Talkgate_Ctrl_DebugLog", 0, u"ACS.INI") != 0; }

}  // namespace

HRESULT CTalkgateTrans::Create(IUnknown* outer, REFIID iid, void** object) {
  auto* translator = new (std::nothrow) CTalkgateTrans(outer);
  if (!translator) return E_OUTOFMEMORY;
  // Hold the object while it is asked for the interface; a refusal destroys it.
  translator->m_InnerUnknown.AddRef();
  const HRESULT hr = translator->m_InnerUnknown.QueryInterface(iid, object);
  translator->m_InnerUnknown.Release();
  return hr;
}

// Members are initialised in declaration order, so m_bDebugLog is read before m_Log is built from
// it.
CTalkgateTrans::CTalkgateTrans(IUnknown* outer)
    : m_pControllingUnknown(outer ? outer : &m_InnerUnknown),
      m_pLog(&DebugLog::Instance()),
      m_InstanceNumber(DebugLog::NextInstanceNumber()),
      m_bDebugLog(DebugSwitchOn()),
      m_Log(*m_pLog, m_InstanceNumber, m_bDebugLog),
      m_Senders(*this, m_Log),
      m_Engine(m_Senders, *this, m_Log, AudioEventCodes::Process()) {
  // Balanced by the Unlock in the destructor.
  ComModule::Lock();
  LoadConfiguration();
}

void CTalkgateTrans::LoadConfiguration() {
  auto& codes = AudioEventCodes::Process();
  // Each code comes from ACS.INI, and a missing key gives 0.
  for (std::size_t i = 0; i < kAudioEvents.size(); ++i)
    codes.set(i, static_cast<std::int32_t>(
                     GetPrivateProfileIntW(u"Talkgate", kAudioEvents[i].setting.data(), 0, u"ACS.INI")));
  m_UserName = load_credential(u"Username", *m_pLog, m_InstanceNumber);
  m_Password = load_credential(u"Password", *m_pLog, m_InstanceNumber);
  // Written after the codes are stored, so the banner shows the values just read.
  if (m_bDebugLog) WriteBanner();
}

void CTalkgateTrans::WriteBanner() const {
  m_Log.always(kBannerRule);
  m_Log.always(fmt::format("Software Version:{}", kSoftwareVersion));
  m_Log.always(fmt::format("Build Date:{}. Time:{}", __DATE__, __TIME__));
  m_Log.always(kBannerRule);
  m_Log.always("");
  // Indexed by position in kAudioEvents, so these labels follow that table's order and length.
  static constexpr const char* kLabels[] = {"GunShot", "GlassBreak", "BabyCry", "Aggression", "SmokeAlarm", "DogBark"};
  for (std::size_t i = 0; i < kAudioEvents.size(); ++i)
    m_Log.always(fmt::format("Audio Event IC-Function code - {}:{}", kLabels[i], AudioEventCodes::Process().get(i)));
}

CTalkgateTrans::~CTalkgateTrans() {
  m_Log.debug("CTalkgate_Trans destructor invoked.");
  // The communication objects and the client are released before the module lock is dropped.
  m_pCommObject.reset();
  m_pCommObject2.reset();
  m_pWampClient.reset();
  ComModule::Unlock();
}

HRESULT CTalkgateTrans::QueryInterface(REFIID iid, void** object) {
  return m_pControllingUnknown->QueryInterface(iid, object);
}
ULONG CTalkgateTrans::AddRef() { return m_pControllingUnknown->AddRef(); }
ULONG CTalkgateTrans::Release() { return m_pControllingUnknown->Release(); }

HRESULT CTalkgateTrans::InnerUnknown::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown) {
    if (!object) return E_POINTER;
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  return self.InternalQueryInterface(iid, object);
}

// Increments the atomic count shared by both unknowns.
ULONG CTalkgateTrans::InnerUnknown::AddRef() { return ++self.m_RefCount; }

ULONG CTalkgateTrans::InnerUnknown::Release() {
  const ULONG left = --self.m_RefCount;
  // The count is copied before the delete, so the return value never reads the destroyed object.
  if (left == 0) delete &self;
  return left;
}

HRESULT CTalkgateTrans::InternalQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  // Five interfaces are served; any other iid nulls *object and returns E_NOINTERFACE.
  if (iid == IID_ITranslate) *object = static_cast<ITranslate*>(this);
  else if (iid == IID_IComConfig) *object = static_cast<IComConfig*>(this);
  else if (iid == IID_IComConfig2) *object = static_cast<IComConfig2*>(this);
  else if (iid == IID_IIntercom) *object = static_cast<IIntercom*>(this);
  else if (iid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
  else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Goes through the delegating AddRef, so an outer object counts the reference.
  AddRef();
  return S_OK;
}

HRESULT CTalkgateTrans::Vrt_SetPlatformPort(std::int32_t port) {
  // Stored only; it takes effect at the next start of the platform link.
  m_Port = port;
  return S_OK;
}

HRESULT CTalkgateTrans::Vrt_GetPlatformPort(std::int32_t* port) {
  if (!port) return E_POINTER;
  *port = m_Port;
  return S_OK;
}

}  // namespace talkgate
