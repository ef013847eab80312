// The host's part, from the registration of its classes to the final release, in the
// host's order: register the communication classes; create the translator by class ID
// and advise the event sink; set panel ID, communication type, primary IP and port;
// Vrt_CreateCommunicationObject; Vrt_InitCommunication on a thread of its own (it
// blocks for the platform login, and a stop must still be heard); then polls at the
// chosen interval, with operator commands between polls; finally
// Vrt_CloseCommunication, Unadvise, Release, CoRevokeClassObject and
// CoFreeUnusedLibraries.
#pragma once

#include <ostream>

#include "console_options.h"
#include "script.h"
#include "wakeups.h"

namespace host_console {

struct ConsoleStreams {
  std::ostream& events;    // one line per host event
  std::ostream& messages;  // the console's own messages and its replies to commands
  int events_terminal = -1;  // the terminal the events go to, for the board; -1: none
};

// Runs the script's problems past the operator and its steps from the first poll.
// Returns the exit code: 0 after a clean end (also when stopped), 1 when the
// translator could not be created, configured or initialised.
int run_host_console(const ConsoleOptions& options, ConsoleStreams streams, Wakeups& wakeups,
                     const Script& script = {});

}  // namespace host_console
