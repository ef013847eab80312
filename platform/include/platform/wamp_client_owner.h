// WampClientOwner: what the WAMP client needs of the object that owns it (the
// translator): its debug log with instance number and switch, its internal event
// queue, and its handlers of procedure results and topic events.
//
// Threads: Log and PushEvent are called from the client's connection thread and the
// caller's thread; rpc_callback and subscribe_callback from the session's event
// thread, concurrently with the owner's own threads. None of them may throw. The owner
// outlives its client.
#pragma once

#include <cstdint>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "common/translator_log.h"
#include "engine/internal_event.h"
#include "engine/procedure_result.h"

namespace talkgate {

class WampClientOwner {
 public:
  virtual const TranslatorLog& Log() const = 0;
  // Platform up (kind 10) and down (kind 9) events.
  virtual void PushEvent(InternalEvent event) = 0;
  // Every answer to a procedure call made through the client's rpc, with its URI.
  virtual void rpc_callback(const std::string& uri, const ProcedureResult& result) = 0;
  // Every event of every topic subscribed through the client.
  virtual void subscribe_callback(std::uint64_t subscription_id, const boost::json::array& args,
                                  const boost::json::object& kwargs) = 0;

 protected:
  ~WampClientOwner() = default;
};

}  // namespace talkgate
