// AcceptingLink: a platform link whose every step succeeds and whose close and
// re-initialisation do nothing, for engines driven without a platform (fuzzing,
// benchmarks). Tests that check the steps use their own recording link.
//
// Stateless, so safe from any thread.
#pragma once

#include "engine/link_operations.h"

namespace talkgate::test {

class AcceptingLink final : public LinkOperations {
 public:
  bool RequestDevicesRegistered() override { return true; }
  bool CallLegEventSubscribe() override { return true; }
  bool DeviceRegisteredUpdateEventSubscribe() override { return true; }
  bool OpenDoorEventSubscribe() override { return true; }
  bool AudioEventDetectionSubscribe() override { return true; }
  void CloseWampCommunication() override {}
  void ReInitWampCommunication() override {}
};

}  // namespace talkgate::test
