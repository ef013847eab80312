// Small COM enumerators over a fixed snapshot, for the connection-point interfaces.
#pragma once

#include <vector>

#include "win32/connection_point.h"

namespace talkgate {

// Enumerates CONNECTDATA entries; holds a reference on every sink it hands out.
win32::IEnumConnections* NewConnectionEnumerator(std::vector<win32::CONNECTDATA> connections);
// Enumerates connection points; holds a reference on each.
win32::IEnumConnectionPoints* NewConnectionPointEnumerator(std::vector<win32::IConnectionPoint*> points);

}  // namespace talkgate
