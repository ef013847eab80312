// The settings every WAMP client of this library starts from, before the init fills in
// the platform's address, the credentials and the token.
//
// Defined in a file of its own, outside talkgate_core, so that a test build of the
// library can link shorter pauses in; the shipped library takes ConnectionSettings'
// defaults unchanged.
#pragma once

#include "platform/connection_settings.h"

namespace talkgate {

ConnectionSettings TranslatorConnectionDefaults();

}  // namespace talkgate
