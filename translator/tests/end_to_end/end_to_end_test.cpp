/*
 * Sets up and drives the end-to-end fixture. Prepare writes ACS.INI, seals the credentials and
 * starts the platform simulator, then creates the HostDriver; StartTranslator configures it with
 * the simulator's address and port and initialises it; BringLinkUp polls until platform-up, init
 * completion, delivery on each subscribed topic and the station list have been logged. The steps
 * must run in that order, as StartLinkedTranslator runs them, because each one uses platform_ or
 * host_ as set by the step before.
 */
#include "end_to_end/end_to_end_test.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "end_to_end/keep_library_loaded.h"
#include "run_program.h"
#include "win32/drive.h"

namespace talkgate::test {

namespace {

// These are the topics probed after init; the audio topic is probed only when audio detection is
// enabled.
constexpr const char* kTopics[] = {"com.quillon.call_leg", "com.quillon.system.device_account",
                                   "com.quillon.system.open_door", "com.quillon.public.audio_analytics"};
constexpr const char* kAudioTopic = "com.quillon.public.audio_analytics";

}  // namespace

void WriteAcsIni(const Settings& settings) {
  std::filesystem::create_directories(win32::windows_folder());
  // trunc drops settings left by an earlier test; binary keeps the "\r\n" line ends unchanged.
  std::ofstream ini(win32::windows_folder() / "ACS.INI", std::ios::binary | std::ios::trunc);
  ini << "[Talkgate]\r\n";
  for (const auto& [key, value] : settings) ini << key << '=' << value << "\r\n";
}

void SealCredentials(const std::string& user, const std::string& password) {
  const ProgramResult run = run_program(ProgramRun{.arguments = {CREDSEAL_PATH, user, password}});
  ASSERT_EQ(run.exit_code, 0) << run.output << run.errors;
}

void EndToEndTest::SetUp() {
  KeepTranslatorLibraryLoaded(library_.path().c_str());
  // The check runs after the library is pinned, so that call is made even for a test that is then
  // skipped.
  if (::geteuid() != 0)
    GTEST_SKIP() << "the platform's login service must listen on port 80, which needs root "
                    "(run as root, as `make test` does, or inside `unshare -rn` with the loopback interface up)";
}

void EndToEndTest::Prepare(const EndToEndSetup& setup) {
  // The installer's folder: the debug log creates only its own last level.
  std::filesystem::create_directories(win32::map_windows_path(u"C:\\ProgramData\\Vrt"));
  WriteAcsIni(setup.talkgate_settings);
  ASSERT_NO_FATAL_FAILURE(SealCredentials(setup.user, setup.password));
  platform_ = std::make_unique<PlatformControl>(setup.simulator_options);
  CreateTranslator();
}

void EndToEndTest::CreateTranslator() { host_ = std::make_unique<HostDriver>(library_); }

void EndToEndTest::StartTranslator() {
  host_->Configure(platform_->primary_ip(), platform_->wamp_port());
  ASSERT_EQ(host_->Init(), win32::S_OK) << host_->Timeline();
}

void EndToEndTest::BringLinkUp() {
  const Mark start{};
  // The client queues platform-up right after it logs the open session, which may come
  // just after the init returned. Handled after the first link step (poll 30), it would
  // start the steps again; so the polls before it leave it time to arrive.
  ASSERT_TRUE(host_->AwaitLogged(LineWith("Session Opened Successfully."), start)) << host_->Timeline();
  // The loop stops at poll 29 so that platform-up, if it has arrived by then, is handled before
  // poll 30 starts the link steps; if it is handled at poll 12, for example, the loop ends there.
  while (host_->PollsOf(kPlatformUp, start).empty() && host_->polls() < 29) {
    host_->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::vector<int> up = host_->PollsOf(kPlatformUp, start);
  // Exactly one platform-up must have been handled; none means it arrived too late for the link
  // steps.
  ASSERT_EQ(up.size(), 1u) << "platform-up was not handled before the first link step\n" << host_->Timeline();
  up_poll_ = up.front();
  ASSERT_TRUE(host_->PollUntilLogged("Vrt_PollPanelForEvents. New State:TalkgateInitCompleted", start))
      << host_->Timeline();

  // A subscription is made when the SUBSCRIBE leaves; the router takes it a little later.
  // A probe published on each topic, which no payload test recognises, shows it works.
  const bool audio =
      !host_->PollOfLine(LineWith("Vrt_PollPanelForEvents. Audio event detection is not enabled."), start);
  for (const char* topic : kTopics) {
    if (!audio && std::string_view(topic) == kAudioTopic) continue;
    const std::string probe = fmt::format(R"([{{"probe":"{}"}}])", topic);
    const Mark before = host_->Now();
    bool delivered = false;
    // A publish made before the router has taken the subscription is lost, so the probe is sent
    // again every 100 ms, up to 100 times; `before` is taken ahead of the first attempt, so a
    // delivery from any attempt counts.
    for (int attempt = 0; attempt < 100 && !delivered; ++attempt) {
      platform_->Publish(topic, probe);
      delivered = host_->AwaitLogged(LineWith("subscribe_callback: ", probe), before, std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(delivered) << topic << " is not delivered to the translator\n" << host_->Timeline();
  }

  const auto stations =
      host_->PollUntilLogged("Vrt_PollPanelForEvents loop. Event Received:Event_DevicesRegistered", start);
  ASSERT_TRUE(stations) << host_->Timeline();
  station_list_poll_ = *stations;
}

void EndToEndTest::StartLinkedTranslator(const EndToEndSetup& setup) {
  ASSERT_NO_FATAL_FAILURE(Prepare(setup));
  ASSERT_NO_FATAL_FAILURE(StartTranslator());
  ASSERT_NO_FATAL_FAILURE(BringLinkUp());
}

void EndToEndTest::ExpectSent(Mark from, const HostDriver::Sends& expected) const {
  std::vector<std::string> descriptions;
  // Only the descriptions listed in `expected` are asked of SentSince, so other events after
  // `from` are ignored; on failure the timeline of the last 20 polls is printed.
  for (const auto& [poll, description] : expected) descriptions.push_back(description);
  EXPECT_EQ(host_->SentSince(from, descriptions), InPollOrder(expected)) << host_->Timeline(host_->polls() - 20);
}

std::optional<int> EndToEndTest::PollUntilLegHandled(int from, int to, const std::string& state, Mark after) {
  // The leg is matched on the Src, Dst and State text; the fragment ends at "Id:" so that any id
  // value matches.
  return host_->PollUntilLogged(LineWith("HandleCallLegStateUpdate() Enter.",
                                         fmt::format("Src: {}. Dst: {}. State: {}. Id:", from, to, state)),
                                after);
}

}  // namespace talkgate::test
