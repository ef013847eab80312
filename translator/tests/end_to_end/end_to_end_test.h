// EndToEndTest: the whole chain for one test, as the host and the platform see it: the
// translator library loaded in a fresh drive C, the host's communication classes,
// ACS.INI, credentials sealed by a real credseal run, the platform simulator on a
// loopback address of the test's own, and a HostDriver for the translator object.
//
// The simulator's login service must listen on port 80, which needs root: without it
// every test is skipped (`make test` runs as root).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "end_to_end/host_driver.h"
#include "end_to_end/platform_control.h"
#include "host_comm/communication_classes.h"
#include "translator_library.h"

namespace talkgate::test {

using Settings = std::vector<std::pair<std::string, std::string>>;

// How the host is told of the platform, as HostDriver describes the events.
inline constexpr const char* kPlatformUp = "alarm 30/0 @0 data 3: Connect Platform is up";
inline constexpr const char* kPlatformDown = "alarm 30/0 @0 data 3: Connect Platform is down";

struct EndToEndSetup {
  // The "Talkgate" section of ACS.INI, in order: debug log on, one audio code set.
  Settings talkgate_settings{{"Talkgate_Ctrl_DebugLog", "1"}, {"AudioEvent_IC_Function_DogBark", "7"}};
  // Sealed into the credential file by credseal.
  std::string user = "viviz";
  std::string password = "viviz";
  std::vector<std::string> simulator_options;
};

// ACS.INI in the Windows folder of drive C with a "Talkgate" section holding `settings`.
void WriteAcsIni(const Settings& settings);
// Runs credseal; fails the test unless it succeeds.
void SealCredentials(const std::string& user, const std::string& password);

class EndToEndTest : public ::testing::Test {
 protected:
  // `library`: the translator library under test, libtalkgate.so unless a test build.
  explicit EndToEndTest(const char* library = TALKGATE_LIBRARY_PATH) : library_(library) {}
  void SetUp() override;

  // ACS.INI, the credential file and the platform; then the translator object.
  void Prepare(const EndToEndSetup& setup = {});
  void CreateTranslator();
  // Configure and Vrt_InitCommunication; fails the test unless the init succeeds.
  void StartTranslator();
  // Polls until the link is TalkgateInitCompleted, the router delivers every topic the
  // translator subscribed to, and the station list has been handled.
  void BringLinkUp();
  void StartLinkedTranslator(const EndToEndSetup& setup = {});

  HostDriver& host() const { return *host_; }
  const PlatformControl& platform() const { return *platform_; }

  // Fails unless the events after `from` that have the descriptions in `expected` are
  // exactly `expected`: each once, at its poll, in order (see HostDriver::SentSince).
  void ExpectSent(Mark from, const HostDriver::Sends& expected) const;

  // The poll that handled a callee leg `from` -> `to` in `state`, after `from`.
  std::optional<int> PollUntilLegHandled(int from, int to, const std::string& state, Mark after);

  TranslatorLibrary library_;
  host_comm::CommunicationClasses communication_classes_;
  std::unique_ptr<PlatformControl> platform_;
  std::unique_ptr<HostDriver> host_;
  int up_poll_ = 0;            // the poll that handled the first platform-up event
  int station_list_poll_ = 0;  // the poll that handled the station list
};

}  // namespace talkgate::test
