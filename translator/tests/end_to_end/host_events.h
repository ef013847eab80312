// HostEvent: one event the translator sent to the host, labelled with the poll that
// produced it, and its description in one line: the fields the translator's senders
// fill, so that tests can compare whole events as text tables.
//
//   alarm 10/2 @102 data 21 intercom 103: Call to Private Subscriber [101 -> 102]
//   alarm 10/20 @103 data 0 param 10: Line error detected [102]
//   status 110 @103 = 1
//   panel 4/540 @0
//   display: Failed creating Communication Object for panel 7 (0x80040154)
#pragma once

#include <ostream>
#include <string>

#include "testing/recording_sink.h"

namespace talkgate::test {

struct HostEvent {
  int poll = 0;  // the poll during which the host received it; 0 outside any poll
  RecordedEvent event;

  // The record as sent: the alarm-monitor record, or the header of a widened message.
  _VRTMESSAGE record() const;
};

std::string Describe(const HostEvent& event);
inline void PrintTo(const HostEvent& event, std::ostream* out) { *out << event.poll << ": " << Describe(event); }

}  // namespace talkgate::test
