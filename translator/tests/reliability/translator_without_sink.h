// A translator object configured for the platform as the host configures it, but with
// no event sink advised: for tests that call it from two host threads at once (a close
// during another operation), where the host's own sink would have to be thread-safe
// and the tests' recording sink is not. Its debug-log lines still reach the log that
// HostDriver reads.
#pragma once

#include <gtest/gtest.h>

#include "end_to_end/platform_control.h"
#include "talkgate/host_interfaces.h"
#include "talkgate/identifiers.h"
#include "translator_library.h"
#include "win32/com_ptr.h"

namespace talkgate::test {

inline win32::ComPtr<ITranslate> TranslatorWithoutSink(const TranslatorLibrary& library,
                                                       const PlatformControl& platform) {
  constexpr std::int32_t kPanelId = 7;
  constexpr std::int32_t kLan = 1;
  auto translate = library.create<ITranslate>(IID_ITranslate);
  translate->Vrt_SetPanelID(kPanelId);
  translate->Vrt_SetCommunicationType(kLan);
  translate.query<IComConfig>(IID_IComConfig)->Vrt_SetPrimaryIP(platform.primary_ip());
  translate.query<IComConfig2>(IID_IComConfig2)->Vrt_SetPlatformPort(platform.wamp_port());
  EXPECT_EQ(translate->Vrt_CreateCommunicationObject(), win32::S_OK);
  return translate;
}

}  // namespace talkgate::test
