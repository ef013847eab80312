// The translator's vocabulary of the platform's procedures and topics: each operation
// builds its arguments, hands the request to the WAMP client and returns without
// waiting for the platform. Results go to the owner's rpc_callback, topic events to its
// subscribe_callback (see CWampClient).
//
// `client` may be null or without an open session: then nothing is sent and the
// operations still return true (a procedure writes "Error doing rpc <uri>"). They
// return false only when an exception stopped them; its text is written whatever the
// debug switch says. Every other line needs the switch.
//
// Thread safety: as CWampClient's rpc and subscribe (any thread but the session's
// event thread).
#pragma once

#include <cstdint>
#include <string>

#include "common/translator_log.h"

namespace talkgate {

class CWampClient;

inline constexpr const char* kDeviceAccountsProcedure = "com.quillon.system.device_accounts";
inline constexpr const char* kCallsPostProcedure = "com.quillon.calls.post";
inline constexpr const char* kCallDeleteProcedure = "com.quillon.calls.call.delete";
inline constexpr const char* kInfoAddressesProcedure = "com.quillon.system.info.addresses";

inline constexpr const char* kCallLegTopic = "com.quillon.call_leg";
inline constexpr const char* kDeviceAccountTopic = "com.quillon.system.device_account";
inline constexpr const char* kOpenDoorTopic = "com.quillon.system.open_door";
inline constexpr const char* kAudioAnalyticsTopic = "com.quillon.public.audio_analytics";

// The list of station accounts.
bool RequestDevicesRegistered(CWampClient* client, const TranslatorLog& log);
// `from` and `to`: station numbers as decimal text; `action`: "setup" or "answer".
bool SetupConversation(CWampClient* client, const TranslatorLog& log, std::string from, std::string to,
                       std::string action);
bool ClearDownConnectionId(CWampClient* client, const TranslatorLog& log, std::uint32_t callId);

bool CallLegEventSubscribe(CWampClient* client, const TranslatorLog& log);
bool DeviceRegisteredUpdateEventSubscribe(CWampClient* client, const TranslatorLog& log);
bool OpenDoorEventSubscribe(CWampClient* client, const TranslatorLog& log);
bool AudioEventDetectionSubscribe(CWampClient* client, const TranslatorLog& log);

}  // namespace talkgate
