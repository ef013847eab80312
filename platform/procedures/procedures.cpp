/*
 * Hands WAMP remote calls and topic subscriptions to a CWampClient, wrapping each in debug lines
 * and turning any exception that escapes into a logged line and a false result. The three call
 * operations build their positional arguments and go through Call. When the client is null, Call
 * writes an always-shown "Error doing rpc" line instead of calling. The four subscribe operations
 * differ only in topic and texts and share Subscribe. None waits for an answer, so true means only
 * that the request was handed over or skipped, never that the platform accepted it.
 */
#include "platform/procedures.h"

#include <exception>

#include "platform/wamp_client.h"

namespace talkgate {

namespace {

// Hands one CALL to the client; none of the operations waits for the answer.
void Call(CWampClient* client, const TranslatorLog& log, const char* uri, WampArgs args) {
  // A null client is not a failure: the line goes through log.always, so it shows with debug off,
  // and the caller still returns true.
  if (client)
    client->rpc(uri, args);
  else
    log.always(std::string("Error doing rpc ") + uri);  // as the client says without a session
}

// The texts one subscribe operation writes, in the order written.
struct SubscribeTexts {
  const char* invoked;
  const char* wait;
  const char* done;
  const char* completed;
  // Prefix of the always-shown failure line; the exception's what() text, or "unknown" for any
  // other thrown type, is appended.
  const char* exception;
};

bool Subscribe(CWampClient* client, const TranslatorLog& log, const char* topic, const SubscribeTexts& texts) {
  try {
    log.debug(texts.invoked);
    log.debug(texts.wait);
    // With no client the subscribe is skipped without any line, yet all four debug lines are still
    // written and true returned.
    if (client) client->subscribe(topic);
    log.debug(texts.done);
    log.debug(texts.completed);
    return true;
  } catch (const std::exception& error) {
    log.always(std::string(texts.exception) + error.what());
  } catch (...) {
    log.always(std::string(texts.exception) + "unknown");
  }
  return false;
}

}  // namespace

// Sends the device accounts call with no arguments; the platform sees an empty args list and empty
// kwargs.
bool RequestDevicesRegistered(CWampClient* client, const TranslatorLog& log) {
  try {
    log.debug("RequestDevicesRegistered(). Start Request");
    Call(client, log, kDeviceAccountsProcedure, WampArgs{});
    // The call is only handed over: no answer, and so no error URI, is known yet.
    log.debug(R"(RequestDevicesRegistered(). Error URI = "".)");
    return true;
  } catch (const std::exception& error) {
    log.always(std::string("RequestDevicesRegistered(): Exception: ") + error.what());
  } catch (...) {
    log.always("RequestDevicesRegistered(): Exception...");
  }
  return false;
}

bool SetupConversation(CWampClient* client, const TranslatorLog& log, std::string from, std::string to,
                       std::string action) {
  try {
    log.debug([&] { return "SetupConversation(). A-Sub = " + from + ". B-sub = " + to + ". Action = " + action; });
    WampArgs args;
    // One positional object with the three texts as given; kwargs stay empty.
    args.args.emplace_back(boost::json::object{{"from_dirno", from}, {"to_dirno", to}, {"action", action}});
    Call(client, log, kCallsPostProcedure, std::move(args));
    log.debug(R"(SetupConversation(). Error URI = "".)");
    return true;
  } catch (const std::exception& error) {
    log.always(std::string("SetupConversation(). Exception: ") + error.what());
  } catch (...) {
    log.always("SetupConversation(). Exception...");
  }
  return false;
}

bool ClearDownConnectionId(CWampClient* client, const TranslatorLog& log, std::uint32_t callId) {
  try {
    // std::to_string keeps the full unsigned value, so 4000000000, above the signed 32-bit range,
    // is sent as "4000000000".
    const std::string call_id = std::to_string(callId);
    log.debug([&] { return "ClearDownConnectionId(). ID = " + call_id; });
    WampArgs args;
    args.args.emplace_back(boost::json::object{{"call_id", call_id}});  // decimal text, not a number
    Call(client, log, kCallDeleteProcedure, std::move(args));
    log.debug(R"(ClearDownConnectionId(). Error URI = "".)");
    return true;
  } catch (const std::exception& error) {
    log.always(std::string("ClearDownConnectionId(). Exception: ") + error.what());
  } catch (...) {
    log.always("ClearDownConnectionId(). Exception...");
  }
  return false;
}

// The completed text does not follow the name prefix the other texts share, e.g. "Subscribe call
// leg events completed.".
bool CallLegEventSubscribe(CWampClient* client, const TranslatorLog& log) {
  return Subscribe(client, log, kCallLegTopic,
                   {"CallLegEventSubscribe(). Method invoked.", "CallLegEventSubscribe(). Wait to complete.",
                    "CallLegEventSubscribe(). Wait to complete - Done.", "Subscribe call leg events completed.",
                    "CallLegEventSubscribe(). Exception: "});
}

bool DeviceRegisteredUpdateEventSubscribe(CWampClient* client, const TranslatorLog& log) {
  return Subscribe(client, log, kDeviceAccountTopic,
                   {"DeviceRegisteredUpdateEventSubscribe(). Method invoked.",
                    "DeviceRegisteredUpdateEventSubscribe(). Wait to complete.",
                    "DeviceRegisteredUpdateEventSubscribe(). Wait to complete - Done.",
                    "Subscribe device registered events completed.",
                    "DeviceRegisteredUpdateEventSubscribe(). Exception: "});
}

bool OpenDoorEventSubscribe(CWampClient* client, const TranslatorLog& log) {
  return Subscribe(client, log, kOpenDoorTopic,
                   {"OpenDoorEventSubscribe(). Method invoked.", "OpenDoorEventSubscribe(). Wait to complete.",
                    "OpenDoorEventSubscribe(). Wait to complete - Done.", "Open Door Event Subscribe Event completed.",
                    "OpenDoorEventSubscribe(). Exception: "});
}

bool AudioEventDetectionSubscribe(CWampClient* client, const TranslatorLog& log) {
  return Subscribe(client, log, kAudioAnalyticsTopic,
                   {"AudioEventDetectionSubscribe(). Method invoked.", "AudioEventDetectionSubscribe(). Wait to complete.",
                    "AudioEventDetectionSubscribe(). Wait to complete - Done.",
                    "Subscribe audio event detection completed.", "AudioEventDetectionSubscribe(). Exception: "});
}

}  // namespace talkgate
