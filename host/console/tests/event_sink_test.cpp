/*
 * Checks CEventSink, the COM object that the translator calls with events. CEventSink::Create
 * takes a handler, and each supported Distribute call copies its record bytes and converts its
 * texts before passing one HostEvent to that handler. The fixture collects the events in
 * received_, so tests can check what arrived and in what order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "event_sink.h"
#include "talkgate/identifiers.h"
#include "win32/bstr.h"

using namespace host_console;
using namespace win32;
using namespace talkgate;

namespace {

class host_console_event_sink : public ::testing::Test {
 protected:
  std::vector<HostEvent> received_;
  ComPtr<CEventSink> sink_ = CEventSink::Create([this](HostEvent event) { received_.push_back(std::move(event)); });
};

}  // namespace

// All three supported interfaces must return the same pointer, as COM identity requires. An
// unknown interface must return E_NOINTERFACE and clear the out pointer, which is preset to
// non-null here to prove it. A null out pointer gives E_POINTER.
TEST_F(host_console_event_sink, answers_the_event_interfaces_with_one_identity_and_nothing_else) {
  ComPtr<IDistributeEvent> events;
  ComPtr<IHostEventSink> host_sink;
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(sink_->QueryInterface(IID_IDistributeEvent, events.put_void()), S_OK);
  ASSERT_EQ(sink_->QueryInterface(IID_IHostEventSink, host_sink.put_void()), S_OK);
  ASSERT_EQ(sink_->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
  EXPECT_EQ(static_cast<void*>(events.get()), static_cast<void*>(host_sink.get()));
  EXPECT_EQ(static_cast<void*>(unknown.get()), static_cast<void*>(host_sink.get()));

  void* other = &events;
  EXPECT_EQ(sink_->QueryInterface(IID_ITranslate, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(sink_->QueryInterface(IID_IDistributeEvent, nullptr), E_POINTER);
}

TEST_F(host_console_event_sink, hands_on_each_delivery_with_its_bytes_and_texts) {
  _VRTMESSAGE record;
  std::memset(&record, 0, sizeof record);
  record.sl_Size = sizeof record;
  record.sb_EventID = 19;
  const Bstr text(u"Call Queued [1 -> 2]");
  ComPtr<IDistributeEvent> events = sink_.query<IDistributeEvent>(IID_IDistributeEvent);
  ASSERT_EQ(events->Vrt_DistributeVrtMessageWithTextEx(&record, text.get()), S_OK);

  const Bstr display(u"Failed creating Communication Object for panel 1 (0x80040154)");
  ASSERT_EQ(events->Vrt_DistributeDisplayTextMessage(display.get()), S_OK);

  WidenedVrtMessage widened;
  // Filling with 0xA5 makes every byte non-zero, so a copy that skipped or zeroed any part of the
  // 216 bytes would fail the memcmp.
  std::memset(&widened, 0xA5, sizeof widened);
  const Bstr second(u"zwei \u00fc");
  ASSERT_EQ(sink_->Vrt_DistributeWidenedMessage(&widened, nullptr, second.get(), 7), S_OK);

  ASSERT_EQ(received_.size(), 3u);
  EXPECT_EQ(received_[0].channel, HostEventChannel::AlarmMonitor);
  ASSERT_EQ(received_[0].record.size(), sizeof record);
  EXPECT_EQ(std::memcmp(received_[0].record.data(), &record, sizeof record), 0);
  EXPECT_EQ(received_[0].text, "Call Queued [1 -> 2]");

  EXPECT_EQ(received_[1].channel, HostEventChannel::DisplayText);
  EXPECT_TRUE(received_[1].record.empty());
  EXPECT_EQ(received_[1].text, "Failed creating Communication Object for panel 1 (0x80040154)");

  EXPECT_EQ(received_[2].channel, HostEventChannel::Widened);
  ASSERT_EQ(received_[2].record.size(), 216u);
  EXPECT_EQ(std::memcmp(received_[2].record.data(), &widened, sizeof widened), 0);
  EXPECT_EQ(received_[2].text, "");
  EXPECT_EQ(received_[2].second_text, "zwei \xc3\xbc");
  EXPECT_EQ(received_[2].value, 7);
}

// Calls that are refused must not reach the handler at all.
TEST_F(host_console_event_sink, refuses_null_records_and_operations_it_does_not_serve) {
  EXPECT_EQ(sink_->Vrt_DistributeVrtMessageWithTextEx(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(sink_->Vrt_DistributeWidenedMessage(nullptr, nullptr, nullptr, 0), E_POINTER);
  _VRTMESSAGE record{};
  EXPECT_EQ(sink_->Vrt_DistributeVrtMessageEx(&record), E_NOTIMPL);
  EXPECT_EQ(sink_->HostEntry74(), E_NOTIMPL);
  EXPECT_TRUE(received_.empty());
}

// An exception from the handler is turned into E_FAIL, so it never propagates out of the COM call
// into its caller.
TEST(host_console_event_sink_handler, that_throws_fails_the_call_instead_of_unwinding_into_the_translator) {
  const auto sink = CEventSink::Create([](HostEvent) { throw std::runtime_error("output gone"); });
  const Bstr text(u"x");
  EXPECT_EQ(sink->Vrt_DistributeDisplayTextMessage(text.get()), E_FAIL);
}
