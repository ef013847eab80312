// LinkOperations: what the poll cycle asks of the platform link. The translator object
// implements it over its WAMP client; tests put a recording double here.
//
// Each step operation returns true when its request was handed to the platform.
#pragma once

namespace talkgate {

class LinkOperations {
 public:
  virtual bool RequestDevicesRegistered() = 0;
  virtual bool CallLegEventSubscribe() = 0;
  virtual bool DeviceRegisteredUpdateEventSubscribe() = 0;
  virtual bool OpenDoorEventSubscribe() = 0;
  virtual bool AudioEventDetectionSubscribe() = 0;
  // Used when the platform stays down: drop the client, then log in afresh.
  virtual void CloseWampCommunication() = 0;
  virtual void ReInitWampCommunication() = 0;

 protected:
  ~LinkOperations() = default;
};

}  // namespace talkgate
