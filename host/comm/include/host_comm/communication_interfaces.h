// The host's communication-object interfaces. They belong to the host: a translator
// creates the object, asks for the second interface and releases both, but calls none
// of their operations, so only their identity (IUnknown) is declared here.
#pragma once

#include "talkgate/identifiers.h"
#include "win32/unknown.h"

namespace host_comm {

// {A07FBF63-4427-11D2-8B5C-00A0C91FDE82}: what CoCreateInstance asks for.
struct ICommunication : win32::IUnknown {
 protected:
  ~ICommunication() = default;
};

// {2EBB6E01-0A42-4093-BCA2-73795370FF8F}: asked of the object at InitCommunication.
struct ICommunication2 : win32::IUnknown {
 protected:
  ~ICommunication2() = default;
};

using talkgate::CLSID_LanCommunication;
using talkgate::CLSID_SerialCommunication;
using talkgate::IID_ICommunication;
using talkgate::IID_ICommunication2;

}  // namespace host_comm
