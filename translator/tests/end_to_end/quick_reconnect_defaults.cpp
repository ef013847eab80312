// The clients' starting settings of the library's test build: 1.5 s between connection
// attempts instead of 30 s. Thirteen failed attempts then come within a test's patience,
// and the attempts made while a re-created client's factory waits its 10 s for a first
// session stay fewer than twelve (more would make that same poll re-create the client
// again). Everything else as shipped.
#include "trans/connection_defaults.h"

namespace talkgate {

ConnectionSettings TranslatorConnectionDefaults() {
  ConnectionSettings settings;
  settings.reconnectDelay = std::chrono::milliseconds(1500);
  return settings;
}

}  // namespace talkgate
