// HostDriver: plays the host's part for one translator object made by the library's
// class factory. It advises a recording event sink, configures the panel in the host's
// order, initialises it and polls it one poll at a time. Every host event and every
// debug-log line is labelled with the poll during which it arrived (0: outside any
// poll), so that tests can say at which poll the translator did something.
//
// Debug-log lines are attributed when they are read: right after each poll, and by
// Sync. Lines of the host's poll thread therefore always carry their own poll; lines
// of the WAMP client's threads carry the poll (or the pause) in which they appeared.
//
// Not thread-safe: one test thread drives it. Init may run the login on a helper
// thread, ended by Vrt_CloseCommunication from the test thread, as a host would.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "end_to_end/debug_log_reader.h"
#include "end_to_end/host_events.h"
#include "talkgate/host_interfaces.h"
#include "testing/recording_sink.h"
#include "translator_library.h"
#include "win32/com_ptr.h"

namespace talkgate::test {

struct LoggedLine {
  int poll = 0;  // the poll after which it was read; 0 when read outside a poll
  std::string text;
};

// Where the records stood at one moment; queries look only at what came after it.
struct Mark {
  std::size_t events = 0;
  std::size_t lines = 0;
};

class HostDriver {
 public:
  static constexpr std::int32_t kPanelId = 7;
  // How long a wait for the platform or the translator may take before a test fails.
  static constexpr std::chrono::seconds kPatience{15};

  explicit HostDriver(const TranslatorLibrary& library);
  // Closes the communication when it was initialised, then releases the object.
  ~HostDriver();
  HostDriver(const HostDriver&) = delete;
  HostDriver& operator=(const HostDriver&) = delete;

  ITranslate& translate() const { return *translate_; }
  IIntercom& intercom() const { return *intercom_; }

  // Panel ID, LAN, the platform's address (as a primary IP) and WAMP port.
  void Configure(std::int32_t primary_ip, std::int32_t port);
  // Vrt_CreateCommunicationObject and Vrt_InitCommunication. A login that has not
  // succeeded within `patience` is ended with Vrt_CloseCommunication; the init's own
  // result is returned.
  HRESULT Init(std::chrono::milliseconds patience = kPatience);
  HRESULT Close();

  int polls() const { return polls_; }
  void Poll();
  void PollTo(int poll);

  // Reads what arrived since the last look, labelled as outside any poll. Every query
  // below does this first.
  void Sync();
  Mark Now();

  using LinePredicate = std::function<bool(const std::string&)>;
  // Polls one poll at a time, with a short pause between polls so that the platform's
  // messages can arrive, until a line after `from` matches; returns that line's poll.
  std::optional<int> PollUntilLogged(const LinePredicate& matches, Mark from,
                                     std::chrono::milliseconds patience = kPatience);
  std::optional<int> PollUntilLogged(std::string_view text, Mark from,
                                     std::chrono::milliseconds patience = kPatience);
  // The same for a host event with this description (see Describe).
  std::optional<int> PollUntilSent(std::string_view description, Mark from,
                                   std::chrono::milliseconds patience = kPatience);
  // Waits without polling until a line after `from` matches.
  bool AwaitLogged(const LinePredicate& matches, Mark from, std::chrono::milliseconds patience = kPatience);

  using Sends = std::vector<std::pair<int, std::string>>;
  // The events after `from` whose description is one of `descriptions`, as (poll,
  // description) in the order of arrival: compared with the expected list, it shows
  // that each came once, at its poll, in its order, whatever else arrived meanwhile.
  Sends SentSince(Mark from, const std::vector<std::string>& descriptions);
  // The polls of the events after `from` that have this description, in order.
  std::vector<int> PollsOf(std::string_view description, Mark from);
  // Descriptions of the events that arrived during `poll`, in order.
  std::vector<std::string> SentAt(int poll);
  // The poll of the first line after `from` that matches.
  std::optional<int> PollOfLine(const LinePredicate& matches, Mark from);
  const std::vector<HostEvent>& events() {
    Sync();
    return events_;
  }
  const std::vector<LoggedLine>& lines() {
    Sync();
    return lines_;
  }
  // Every event and line from poll `first` on (0: also those outside polls), one per
  // line, for failure messages.
  std::string Timeline(int first = 0);

 private:
  std::optional<int> PollUntil(const std::function<std::optional<int>()>& found, std::chrono::milliseconds patience);
  void Collect(int poll);

  RecordingSink sink_;
  win32::ComPtr<ITranslate> translate_;
  win32::ComPtr<IIntercom> intercom_;
  DebugLogReader log_;
  std::vector<HostEvent> events_;
  std::vector<LoggedLine> lines_;
  std::size_t sink_events_seen_ = 0;
  int polls_ = 0;
  bool initialised_ = false;
};

// `expected` ordered by poll, keeping the given order within a poll: the order in which
// the host receives what the translator does at each poll.
HostDriver::Sends InPollOrder(HostDriver::Sends expected);

// A debug-log line that starts with `head` and contains `part`.
HostDriver::LinePredicate LineWith(std::string head, std::string part = "");

}  // namespace talkgate::test
