// What a translator object reads when the library constructs it: the credentials that
// credseal sealed (seen in the platform login they open), the ACS.INI switches and
// audio-event codes, and the start-up banner in the debug log.
#include <gmock/gmock.h>

#include <fmt/format.h>

#include "end_to_end/debug_log_reader.h"
#include "end_to_end/end_to_end_test.h"
#include "end_to_end/keep_library_loaded.h"

namespace talkgate::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace json = boost::json;

// --- Credentials -----------------------------------------------------------------

struct Credentials {
  const char* name;
  std::string user, password;
};
void PrintTo(const Credentials& credentials, std::ostream* out) { *out << credentials.name; }

class translator_credentials : public EndToEndTest, public ::testing::WithParamInterface<Credentials> {};

// The platform's login service issues a token only for its own user and password; a
// session by ticket under the sealed user name shows that both arrived unchanged.
TEST_P(translator_credentials, sealed_credentials_are_the_ones_the_translator_logs_in_with) {
  const Credentials& c = GetParam();
  EndToEndSetup setup;
  setup.user = c.user;
  setup.password = c.password;
  setup.simulator_options = {"--login-user", c.user, "--login-password", c.password};
  ASSERT_NO_FATAL_FAILURE(Prepare(setup));
  ASSERT_NO_FATAL_FAILURE(StartTranslator());

  std::vector<std::pair<std::string, std::string>> logons;
  const json::value sessions = platform().Get("/sessions");
  for (const json::value& session : sessions.as_array())
    if (session.at("role") == "client")
      logons.emplace_back(session.at("authid").as_string(), session.at("authmethod").as_string());
  EXPECT_THAT(logons, ElementsAre(std::pair{c.user, std::string("ticket")}));
}

INSTANTIATE_TEST_SUITE_P(
    credentials, translator_credentials,
    ::testing::Values(Credentials{"short", "viviz", "viviz"},
                      // 48 bytes and more were once cut off when read back.
                      Credentials{"of_48_bytes", std::string(48, 'u'), std::string(48, 'p')},
                      Credentials{"long_name_and_blanks", "integration.operator.of.the.north.building@site-7.example",
                                  "pass word with blanks"},
                      Credentials{"utf8", "Zo\xC3\xAB M\xC3\xBCller", "p\xC3\xA4sswort"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Audio-event codes -----------------------------------------------------------

// The codes are one set per process: the object constructed last decides them for all.
using translator_audio_codes = EndToEndTest;

TEST_F(translator_audio_codes, codes_of_the_last_construction_apply_to_every_translator) {
  ASSERT_NO_FATAL_FAILURE(Prepare());  // AudioEvent_IC_Function_DogBark=7
  WriteAcsIni({{"Talkgate_Ctrl_DebugLog", "1"},
               {"AudioEvent_IC_Function_Gunshot", "3"},
               {"AudioEvent_IC_Function_DogBark", "9"}});
  const auto second = library_.create<ITranslate>(IID_ITranslate);
  ASSERT_TRUE(second);
  ASSERT_NO_FATAL_FAILURE(StartTranslator());
  ASSERT_NO_FATAL_FAILURE(BringLinkUp());

  // Each banner shows the codes its construction read.
  std::vector<std::string> dog_bark_codes;
  for (const LoggedLine& line : host().lines())
    if (line.text.starts_with("Audio Event IC-Function code - DogBark:")) dog_bark_codes.push_back(line.text);
  EXPECT_THAT(dog_bark_codes, ElementsAre("Audio Event IC-Function code - DogBark:7",
                                          "Audio Event IC-Function code - DogBark:9"));

  // The first object sends the codes the second one read.
  const std::pair<const char*, const char*> detections[] = {
      {"DogBark", "alarm 10/5 @102 data 0 param 9: Intercom Function [9]. Caller: 101"},
      {"GunShot", "alarm 10/5 @102 data 0 param 3: Intercom Function [3]. Caller: 101"}};
  for (const auto& [name, expected] : detections) {
    const Mark detected = host().Now();
    platform().Post("/events/audio", fmt::format(R"({{"from_dirno":"101","audio_event":"{}"}})", name));
    EXPECT_TRUE(host().PollUntilSent(expected, detected)) << host().Timeline();
  }
}

// --- Banner ----------------------------------------------------------------------

constexpr const char* kRule = "------------------------------------------------------";

struct DebugSwitch {
  const char* name;
  std::optional<std::string> value;  // none: the key is missing
  bool banner;
};

class translator_banner : public ::testing::TestWithParam<DebugSwitch> {
 protected:
  void SetUp() override { KeepTranslatorLibraryLoaded(); }
  TranslatorLibrary library_;
};

TEST_P(translator_banner, banner_is_written_exactly_when_the_debug_switch_is_on) {
  Settings settings = {{"AudioEvent_IC_Function_Gunshot", "11"},    {"AudioEvent_IC_Function_GlassBreak", "12"},
                       {"AudioEvent_IC_Function_BabyCry", "13"},    {"AudioEvent_IC_Function_Aggression", "14"},
                       {"AudioEvent_IC_Function_SmokeAlarm", "15"}, {"AudioEvent_IC_Function_DogBark", "16"}};
  if (GetParam().value) settings.emplace_back("Talkgate_Ctrl_DebugLog", *GetParam().value);
  WriteAcsIni(settings);
  ASSERT_NO_FATAL_FAILURE(SealCredentials("viviz", "viviz"));  // creates C:\ProgramData\Vrt too
  DebugLogReader log;

  auto translator = library_.create<ITranslate>(IID_ITranslate);
  ASSERT_TRUE(translator);
  const std::vector<std::string> lines = log.ReadNewLines();
  if (!GetParam().banner) {
    EXPECT_THAT(lines, IsEmpty());
    return;
  }
  EXPECT_THAT(lines, ElementsAre(kRule, "Software Version:1.0.1",
                                 MatchesRegex("Build Date:(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                              "[ 0-3][0-9] [0-9]{4}\\. Time:[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"),
                                 kRule, "", "Audio Event IC-Function code - GunShot:11",
                                 "Audio Event IC-Function code - GlassBreak:12",
                                 "Audio Event IC-Function code - BabyCry:13",
                                 "Audio Event IC-Function code - Aggression:14",
                                 "Audio Event IC-Function code - SmokeAlarm:15",
                                 "Audio Event IC-Function code - DogBark:16"));
}

INSTANTIATE_TEST_SUITE_P(switches, translator_banner,
                         ::testing::Values(DebugSwitch{"two", "2", true}, DebugSwitch{"zero", "0", false},
                                           DebugSwitch{"missing", std::nullopt, false},
                                           DebugSwitch{"not_a_number", "on", false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace talkgate::test
