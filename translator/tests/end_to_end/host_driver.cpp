/*
 * Implements the driver as a loop over the translator's COM interfaces plus two records that only
 * grow. Collect copies the sink's events past `sink_events_seen_` and the newly read debug-log
 * lines into `events_` and `lines_`, stamped with the poll number it is given. Poll syncs before
 * the translator's own poll, so only what that poll produces carries its number. Each query syncs
 * and then scans from a Mark's indices, and a Mark from Now stays valid because the vectors never
 * shrink.
 */
#include "end_to_end/host_driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <thread>

#include "talkgate/identifiers.h"
#include "win32/connection_point.h"

namespace talkgate::test {

using namespace win32;

namespace {

// The value Configure passes to Vrt_SetCommunicationType to choose the LAN link.
constexpr std::int32_t kLan = 1;
// Between polls that wait for the platform: long enough for its messages to travel,
// short enough that the polls stay far ahead of any countdown the tests look at.
constexpr auto kPollPause = std::chrono::milliseconds(1);

}  // namespace

HostDriver::HostDriver(const TranslatorLibrary& library) : translate_(library.create<ITranslate>(IID_ITranslate)) {
  // A failed create throws here, before any query is made through a null pointer.
  if (!translate_) throw std::runtime_error("the class factory made no translator");
  intercom_ = translate_.query<IIntercom>(IID_IIntercom);
  auto container = translate_.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  // Any missing interface or a refused Advise aborts construction, so later members dereference
  // `translate_` and `intercom_` without checks.
  if (!intercom_ || !container || container->FindConnectionPoint(IID_IDistributeEvent, point.put()) != S_OK ||
      point->Advise(&sink_, &cookie) != S_OK)
    throw std::runtime_error("the translator does not take the host's event sink");
}

HostDriver::~HostDriver() {
  if (initialised_) translate_->Vrt_CloseCommunication();
  intercom_.reset();
  translate_.reset();
}

void HostDriver::Configure(std::int32_t primary_ip, std::int32_t port) {
  translate_->Vrt_SetPanelID(kPanelId);
  translate_->Vrt_SetCommunicationType(kLan);
  translate_.query<IComConfig>(IID_IComConfig)->Vrt_SetPrimaryIP(primary_ip);
  translate_.query<IComConfig2>(IID_IComConfig2)->Vrt_SetPlatformPort(port);
}

HRESULT HostDriver::Init(std::chrono::milliseconds patience) {
  // A failed create leaves `initialised_` false, so the destructor will not close.
  if (translate_->Vrt_CreateCommunicationObject() != S_OK) return E_FAIL;
  initialised_ = true;
  ITranslate* translate = translate_.get();
  // The init runs on a helper thread because the login can block; the lambda captures the raw
  // interface, not the ComPtr the test thread keeps.
  auto init = std::async(std::launch::async, [translate] { return translate->Vrt_InitCommunication(); });
  // On timeout, closing from the test thread ends the blocked login; get then waits for the helper
  // thread, so Init never returns while it still runs.
  if (init.wait_for(patience) == std::future_status::timeout) translate_->Vrt_CloseCommunication();
  const HRESULT result = init.get();
  Sync();
  return result;
}

HRESULT HostDriver::Close() {
  const HRESULT result = translate_->Vrt_CloseCommunication();
  // Cleared whatever the close returns, so the destructor does not close a second time.
  initialised_ = false;
  Sync();
  return result;
}

void HostDriver::Poll() {
  // Syncing first stamps whatever arrived since the last look with 0.
  Sync();
  translate_->Vrt_PollPanelForEvents();
  // Counting starts at 1, so the first poll stamps its output 1 and 0 stays reserved for outside
  // any poll.
  ++polls_;
  Collect(polls_);
}

void HostDriver::PollTo(int poll) {
  while (polls_ < poll) Poll();
}

void HostDriver::Sync() { Collect(0); }

Mark HostDriver::Now() {
  Sync();
  return Mark{events_.size(), lines_.size()};
}

void HostDriver::Collect(int poll) {
  // `sink_events_seen_` counts the sink's events already copied, so each one is copied once.
  for (; sink_events_seen_ < sink_.events.size(); ++sink_events_seen_)
    events_.push_back(HostEvent{poll, sink_.events[sink_events_seen_]});
  for (std::string& text : log_.ReadNewLines()) lines_.push_back(LoggedLine{poll, std::move(text)});
}

std::optional<int> HostDriver::PollUntil(const std::function<std::optional<int>()>& found,
                                         std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    Sync();
    // The check runs before the deadline test and right after each poll. A result already present
    // costs no poll, and a poll's result returns without the 1 ms pause.
    if (auto poll = found()) return poll;
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    Poll();
    if (auto poll = found()) return poll;
    std::this_thread::sleep_for(kPollPause);
  }
}

std::optional<int> HostDriver::PollUntilLogged(const LinePredicate& matches, Mark from,
                                               std::chrono::milliseconds patience) {
  return PollUntil([&] { return PollOfLine(matches, from); }, patience);
}

std::optional<int> HostDriver::PollUntilLogged(std::string_view text, Mark from, std::chrono::milliseconds patience) {
  return PollUntilLogged(LineWith(std::string(text)), from, patience);
}

std::optional<int> HostDriver::PollUntilSent(std::string_view description, Mark from,
                                             std::chrono::milliseconds patience) {
  return PollUntil(
      [&]() -> std::optional<int> {
        // Only the first matching poll is returned.
        const auto polls = PollsOf(description, from);
        if (polls.empty()) return std::nullopt;
        return polls.front();
      },
      patience);
}

bool HostDriver::AwaitLogged(const LinePredicate& matches, Mark from, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    Sync();
    if (PollOfLine(matches, from)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    // No poll is made here, so the line must come from the translator's own threads; the record is
    // rechecked every 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

HostDriver::Sends HostDriver::SentSince(Mark from, const std::vector<std::string>& descriptions) {
  Sync();
  Sends sent;
  for (std::size_t i = from.events; i < events_.size(); ++i) {
    std::string description = Describe(events_[i]);
    if (std::find(descriptions.begin(), descriptions.end(), description) != descriptions.end())
      sent.emplace_back(events_[i].poll, std::move(description));
  }
  return sent;
}

std::vector<int> HostDriver::PollsOf(std::string_view description, Mark from) {
  Sync();
  std::vector<int> polls;
  for (std::size_t i = from.events; i < events_.size(); ++i)
    if (Describe(events_[i]) == description) polls.push_back(events_[i].poll);
  return polls;
}

std::vector<std::string> HostDriver::SentAt(int poll) {
  Sync();
  std::vector<std::string> sent;
  // Looks at every event, not only those after a Mark.
  for (const HostEvent& event : events_)
    if (event.poll == poll) sent.push_back(Describe(event));
  return sent;
}

std::optional<int> HostDriver::PollOfLine(const LinePredicate& matches, Mark from) {
  Sync();
  for (std::size_t i = from.lines; i < lines_.size(); ++i)
    if (matches(lines_[i].text)) return lines_[i].poll;
  return std::nullopt;
}

std::string HostDriver::Timeline(int first) {
  Sync();
  std::string text;
  // With `first` 0 the timeline also includes entries stamped outside any poll.
  for (const HostEvent& event : events_)
    if (event.poll >= first) text += fmt::format("{:>5}: {}\n", event.poll, Describe(event));
  text += "debug log:\n";
  for (const LoggedLine& line : lines_)
    if (line.poll >= first) text += fmt::format("{:>5}| {}\n", line.poll, line.text);
  return text;
}

HostDriver::Sends InPollOrder(HostDriver::Sends expected) {
  // A stable sort keeps the order within a poll: {{5,a},{3,b},{5,c}} becomes {{3,b},{5,a},{5,c}}.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  return expected;
}

HostDriver::LinePredicate LineWith(std::string head, std::string part) {
  return [head = std::move(head), part = std::move(part)](const std::string& line) {
    // With the default empty `part`, find returns 0, so any line starting with `head` matches.
    return line.starts_with(head) && line.find(part) != std::string::npos;
  };
}

}  // namespace talkgate::test
