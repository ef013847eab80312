// The template's ITranslate and IComConfig operations, through the library's exports.
#include <chrono>
#include <ctime>
#include <functional>

#include "testing/recording_sink.h"
#include "translator_library.h"

using namespace talkgate;
using namespace win32;

namespace {

// Each test gets a fresh translator object from the library. config_ is a second interface on that
// same object, so values set through either pointer belong to one object and one state.
class template_operations : public ::testing::Test {
 protected:
  // ASSERT_TRUE inside SetUp stops the test before its body runs if the object cannot be created
  // or does not expose IComConfig.
  void SetUp() override {
    translate_ = library_.create<ITranslate>(IID_ITranslate);
    ASSERT_TRUE(translate_);
    config_ = translate_.query<IComConfig>(IID_IComConfig);
    ASSERT_TRUE(config_);
  }
  // Advises a recording sink on the object's connection point.
  void advise() {
    // Events sent before this call are not recorded in sink_, so the tests that inspect events
    // call it first. The cookie is kept only in a local and is not used again.
    auto container = translate_.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IDistributeEvent, point.put()), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink_, &cookie), S_OK);
  }
  // Returns the 16-bit sb_EventID of every recorded event, in the order the sink received them.
  // memcpy reads it from the widened header at its struct offset, so the byte buffer never has to
  // be suitably aligned.
  std::vector<std::int16_t> template_event_ids() const {
    std::vector<std::int16_t> ids;
    for (const auto& event : sink_.events) {
      std::int16_t id;
      std::memcpy(&id, event.widened.header + offsetof(_VRTMESSAGE, sb_EventID), 2);
      ids.push_back(id);
    }
    return ids;
  }

  // Members are destroyed in reverse order, so config_ and translate_ are released before sink_
  // and library_ go away.
  talkgate::test::TranslatorLibrary library_;
  talkgate::test::RecordingSink sink_;
  ComPtr<ITranslate> translate_;
  ComPtr<IComConfig> config_;
};

// Both lambdas receive both interfaces, so one table can cover operations from ITranslate and from
// IComConfig alike. name only labels failure messages.
struct RoundTrip {
  const char* name;
  std::function<HRESULT(ITranslate&, IComConfig&, std::int32_t)> set;
  std::function<HRESULT(ITranslate&, IComConfig&, std::int32_t*)> get;
};

}  // namespace

TEST_F(template_operations, set_operations_store_and_get_operations_return) {
  // Every entry pairs a setter with its matching getter. The loop below expects each getter to
  // return exactly what its setter stored.
  const RoundTrip cases[] = {
      {"PanelID", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetPanelID(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetPanelID(v); }},
      {"CommunicationType", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetCommunicationType(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetCommunicationType(v); }},
      {"CommunicationType2", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetCommunicationType2(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetCommunicationType2(v); }},
      {"DST", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetDST(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetDST(v); }},
      {"PanelState", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetPanelState(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetPanelState(v); }},
      {"PanelType", [](ITranslate& t, IComConfig&, std::int32_t v) { return t.Vrt_SetPanelType(v); },
       [](ITranslate& t, IComConfig&, std::int32_t* v) { return t.Vrt_GetPanelType(v); }},
      {"ComPort", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetComPort(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetComPort(v); }},
      {"ComPort2", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetComPort2(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetComPort2(v); }},
      {"BaudRate", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetBaudRate(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetBaudRate(v); }},
      {"PanelAddress", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetPanelAddress(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetPanelAddress(v); }},
      {"PrimaryIP", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetPrimaryIP(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetPrimaryIP(v); }},
      {"SecondaryIP", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetSecondaryIP(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetSecondaryIP(v); }},
      {"ByteSize", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetByteSize(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetByteSize(v); }},
      {"Parity", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetParity(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetParity(v); }},
      {"StopBits", [](ITranslate&, IComConfig& c, std::int32_t v) { return c.Vrt_SetStopBits(v); },
       [](ITranslate&, IComConfig& c, std::int32_t* v) { return c.Vrt_GetStopBits(v); }},
  };
  for (const auto& c : cases) {
    // The values cover zero, a small positive, a negative and a constant with the high bit set.
    // Cast to int32 that constant is negative, so the full 32 bits must survive the round trip.
    for (std::int32_t value : {0, 7, -3, static_cast<std::int32_t>(0xA9FE0105)}) {
      EXPECT_EQ(c.set(*translate_, *config_, value), S_OK) << c.name;
      // 12345 is not among the tested values, so a getter that succeeds but writes nothing fails
      // the equality check.
      std::int32_t out = 12345;
      EXPECT_EQ(c.get(*translate_, *config_, &out), S_OK) << c.name;
      EXPECT_EQ(out, value) << c.name;
    }
  }
}

TEST_F(template_operations, fixed_results_and_defaults) {
  std::int32_t value = -1;
  // The object is fresh and BaudRate has not been set here, so 9600 is the default.
  EXPECT_EQ(config_->Vrt_GetBaudRate(&value), S_OK);
  EXPECT_EQ(value, 9600);
  EXPECT_EQ(translate_->Vrt_RequireCTManager(&value), S_OK);
  EXPECT_EQ(value, 0);
  // All three are preset to 9. The sum of 0 after E_NOTIMPL shows the outputs were overwritten
  // even though the call reports it is not implemented.
  std::int32_t major = 9, minor = 9, build = 9;
  EXPECT_EQ(translate_->Vrt_GetVersionInfo(&major, &minor, &build), E_NOTIMPL);
  EXPECT_EQ(major + minor + build, 0);
  EXPECT_EQ(translate_->Vrt_ConnectCommunicationManager(nullptr, nullptr), S_OK);
  EXPECT_EQ(translate_->Vrt_SetClock(1, 0), S_OK);
  EXPECT_EQ(translate_->Vrt_SetDirectCmd(nullptr), S_OK);
  EXPECT_EQ(translate_->Vrt_DownloadFirmware(), S_OK);
  EXPECT_EQ(translate_->Vrt_IsDownloadFinished(), S_OK);
  EXPECT_EQ(translate_->Vrt_SetDownloadInProgressState(1), S_OK);
  EXPECT_EQ(translate_->Vrt_ConnectToPanel(1, 1), S_OK);
  EXPECT_EQ(translate_->Vrt_IssueColdStartCmd(), S_OK);
  EXPECT_EQ(translate_->Vrt_ResetPowerUpFlag(), S_OK);
  EXPECT_EQ(translate_->Vrt_IncrementMonitorReq(), S_OK);
  EXPECT_EQ(translate_->Vrt_DecrementMonitorReq(), S_OK);
  EXPECT_EQ(translate_->Vrt_DecrementMonitorReq(), S_OK) << "the count stays at 0";
  // The name is passed as a BSTR built from UTF-16 text. The password goes in as null, which must
  // also be accepted.
  Bstr name(u"Panel 1");
  EXPECT_EQ(translate_->Vrt_SetPanelName(name.get()), S_OK);
  EXPECT_EQ(translate_->Vrt_SetPanelPassword(nullptr), S_OK);
  // Nothing is ever queued, so the next direct command is refused at once.
  EXPECT_EQ(translate_->Vrt_SendPanelNextDirectCmd(), E_FAIL);
}

// Panel state 2 reads as offline and state 1 as online. No other state values are checked.
TEST_F(template_operations, panel_online_follows_the_panel_state) {
  std::int32_t online = -1;
  translate_->Vrt_SetPanelState(2);
  EXPECT_EQ(translate_->Vrt_IsPanelOnline(&online), S_OK);
  EXPECT_EQ(online, 0);
  translate_->Vrt_SetPanelState(1);
  // The return code was already checked above, so only the output flag is compared this time.
  translate_->Vrt_IsPanelOnline(&online);
  EXPECT_EQ(online, 1);
}

TEST_F(template_operations, time_zone_record_is_copied_and_null_pointers_refused) {
  // A null record is refused with a different code on each side: E_INVALIDARG for set and
  // E_POINTER for get.
  EXPECT_EQ(translate_->Vrt_SetPanelTZInfo(nullptr), E_INVALIDARG);
  EXPECT_EQ(translate_->Vrt_GetPanelTZInfo(nullptr), E_POINTER);
  _TZI zone{};
  zone.Bias = -60;
  zone.DaylightDate.wMonth = 3;
  zone.DST = 1;
  EXPECT_EQ(translate_->Vrt_SetPanelTZInfo(&zone), S_OK);
  _TZI back{};
  EXPECT_EQ(translate_->Vrt_GetPanelTZInfo(&back), S_OK);
  // The byte comparison covers the whole record, not only the three fields set above, so every
  // field must be copied.
  EXPECT_EQ(std::memcmp(&zone, &back, sizeof zone), 0);
}

TEST_F(template_operations, serial_numbers_continue_from_the_host_counter) {
  std::int32_t serial = 0;
  // The serial number continues one past the host's counter and goes up on every call: 41 gives
  // 42, then 43.
  EXPECT_EQ(translate_->Vrt_SetEventCounter(41), S_OK);
  EXPECT_EQ(translate_->Vrt_GetPanelEventSerialNumber(&serial), S_OK);
  EXPECT_EQ(serial, 42);
  translate_->Vrt_GetPanelEventSerialNumber(&serial);
  EXPECT_EQ(serial, 43);
}

TEST_F(template_operations, unsolicited_event_requests_follow_the_event_storage_rule) {
  // Values 2, -1 and -2 are accepted with database logging off. Value 5 is refused until the
  // DB-enabled flag is 1.
  EXPECT_EQ(translate_->Vrt_UnsolicitedEventRequest(2, 0), S_OK);
  EXPECT_EQ(translate_->Vrt_UnsolicitedEventRequest(-1, 0), S_OK);
  EXPECT_EQ(translate_->Vrt_UnsolicitedEventRequest(-2, 0), S_OK);
  EXPECT_EQ(translate_->Vrt_UnsolicitedEventRequest(5, 0), E_FAIL) << "database logging off";
  translate_->Vrt_SetDBEnabledFlag(1);
  EXPECT_EQ(translate_->Vrt_UnsolicitedEventRequest(5, 0), S_OK);
}

TEST_F(template_operations, read_clock_gives_local_time) {
  talkgate::tm clock{};
  EXPECT_EQ(translate_->Vrt_ReadClock(&clock), S_OK);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(clock.tm_year, local.tm_year);
  EXPECT_EQ(clock.tm_yday, local.tm_yday);
  // Seconds of the day are compared within 2 s, allowing for time passing between the translator's
  // read and this one.
  EXPECT_NEAR(clock.tm_hour * 3600 + clock.tm_min * 60 + clock.tm_sec,
              local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 2);
}

TEST_F(template_operations, panel_start_and_offline_send_their_events_once) {
  advise();
  translate_->Vrt_SetPanelID(12);
  // Each operation is called twice, yet only one 77 and one 76 are expected. The repeats must send
  // nothing more.
  EXPECT_EQ(translate_->Vrt_InitializePanel(), S_OK);
  EXPECT_EQ(translate_->Vrt_InitializePanel(), S_OK);
  EXPECT_EQ(translate_->Vrt_SetPanelOffline(), S_OK);
  EXPECT_EQ(translate_->Vrt_SetPanelOffline(), S_OK);
  EXPECT_EQ(template_event_ids(), (std::vector<std::int16_t>{77, 76}));
  const auto& online = sink_.events.front();
  EXPECT_EQ(online.via, talkgate::test::RecordedEvent::Via::Widened);
  // word(0) is sl_Size, the length of the widened message.
  EXPECT_EQ(online.word(0), 216u) << "sl_Size of the widened message";
  EXPECT_EQ(online.widened.header[offsetof(_VRTMESSAGE, sb_EventType)], 4);
  EXPECT_EQ(online.widened.header[offsetof(_VRTMESSAGE, sb_EventDataType)], 3);
  // A fresh object has sent nothing before this event, so the template's first serial number is 1.
  EXPECT_EQ(online.word(offsetof(_VRTMESSAGE, sl_SerialNumber)), 1u) << "a serial number from the template";
  std::int16_t panel;
  std::memcpy(&panel, online.widened.header + offsetof(_VRTMESSAGE, ss_AccessPanelID), 2);
  // The panel ID set earlier, 12, is carried in ss_AccessPanelID of the online event.
  EXPECT_EQ(panel, 12);
}

TEST_F(template_operations, failed_init_sends_event_540_and_close_sends_76) {
  advise();
  // Communication type 2 is not LAN, so the init fails before any connection is attempted.
  translate_->Vrt_SetCommunicationType(2);  // not LAN: InitCommunication refuses
  EXPECT_EQ(translate_->Vrt_InitCommunication(), E_FAIL);
  EXPECT_EQ(translate_->Vrt_CloseCommunication(), S_OK);
  // The failed init sends 540. The close still sends 76 even though the init never succeeded.
  EXPECT_EQ(template_event_ids(), (std::vector<std::int16_t>{540, 76}));
}
