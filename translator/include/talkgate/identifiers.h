// The identifiers under which the translator and the host know each other.
#pragma once

#include "win32/types.h"

namespace talkgate {

using win32::guid;

// The class and type-library identifiers under which this translator is registered; guid() parses
// each string at compile time because the variables are constexpr.
inline constexpr win32::CLSID CLSID_TalkgateTrans = guid("{1EBCCD0A-DA53-4050-9E51-F488419A123E}");
inline constexpr win32::GUID LIBID_TalkgateLib = guid("{D5E579AD-6A01-47F0-9A4C-1D5066F5A501}");

// These IIDs must match the host's own definitions exactly; FindConnectionPoint compares requests
// against IID_IDistributeEvent.
inline constexpr win32::IID IID_ITranslate = guid("{338C2B61-61FB-11D2-8B80-00A0C91FDE82}");
inline constexpr win32::IID IID_IComConfig = guid("{7D2DC8A1-5035-11D3-859D-00C04F5807EA}");
inline constexpr win32::IID IID_IComConfig2 = guid("{23921DF6-22FB-45CF-AEC1-46AEC5D44B46}");
inline constexpr win32::IID IID_IIntercom = guid("{151BB901-C291-11D2-9ACC-00A0C91FDE82}");
inline constexpr win32::IID IID_IDistributeEvent = guid("{2C3C6821-61FC-11D2-8B80-00A0C91FDE82}");
inline constexpr win32::IID IID_IHostEventSink = guid("{2E35040D-59CB-4C30-AF7B-EAAA4173479C}");

// The host's communication objects and their two interfaces.
inline constexpr win32::CLSID CLSID_LanCommunication = guid("{9FFA9AC7-81F0-4169-B878-8434E4AE7885}");
inline constexpr win32::CLSID CLSID_SerialCommunication = guid("{A07FBF65-4427-11D2-8B5C-00A0C91FDE82}");
inline constexpr win32::IID IID_ICommunication = guid("{A07FBF63-4427-11D2-8B5C-00A0C91FDE82}");
inline constexpr win32::IID IID_ICommunication2 = guid("{2EBB6E01-0A42-4093-BCA2-73795370FF8F}");

// UTF-16 literals; the versioned ProgID adds ".1" to the version-independent one.
inline constexpr char16_t kProgId[] = u"Talkgate.TalkgateTrans.1";
inline constexpr char16_t kVersionIndependentProgId[] = u"Talkgate.TalkgateTrans";
inline constexpr char16_t kClassDescription[] = u"TalkgateTrans Class";

}  // namespace talkgate
