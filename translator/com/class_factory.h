// The class factory of TalkgateTrans: one cached object for the process. With an outer
// object it creates an aggregated translator (only IUnknown may be asked for then).
#pragma once

#include "win32/unknown.h"

namespace talkgate {

win32::IClassFactory& TalkgateTransFactory();

}  // namespace talkgate
