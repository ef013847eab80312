// An engine with the link up and the debug switch off, as a translator object holds
// it, sending into a discarding host; and the platform answers the benchmarks feed it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "discarding_host.h"
#include "engine/translation_engine.h"
#include "testing/accepting_link.h"

namespace talkgate::bench {

inline constexpr std::string_view kDeviceAccounts = "com.quillon.system.device_accounts";

struct BenchEngine {
  DiscardingChannel channel;
  TranslatorLog log{DebugLog::Instance(), 1, false};
  HostEventSenders senders{channel, log};
  test::AcceptingLink link;
  AudioEventCodes codes;
  TranslationEngine engine{senders, link, log, codes};
  BenchEngine() { engine.set_link_state(LinkState::TalkgateInitCompleted); }
};

// A station-accounts answer: stations 1000, 1001, ...; every tenth unreachable.
inline ProcedureResult StationAccounts(std::int64_t count) {
  boost::json::array accounts;
  accounts.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    accounts.push_back({{"dirno", std::to_string(1000 + i)}, {"state", i % 10 ? "reachable" : "unreachable"}});
  ProcedureResult result;
  result.args.push_back(std::move(accounts));
  return result;
}

}  // namespace talkgate::bench
