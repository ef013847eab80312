/*
 * Returns a value-initialised ConnectionSettings, so every client starts from that type's own
 * defaults.
 */
#include "trans/connection_defaults.h"

namespace talkgate {

ConnectionSettings TranslatorConnectionDefaults() { return {}; }

}  // namespace talkgate
