// WampCliI: the WAMP client's abstract interface, in slot order. CWampClient
// implements it; see there for the behaviour and thread safety of each operation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "platform/wamp_values.h"
#include "talkgate/wamp/session_records.h"

namespace talkgate {

class WampCliI {
 public:
  // Learns the answer of one call; runs on the owner's I/O context.
  using RpcCompletion = std::function<void(const WampResponse&)>;
  // Serves one invocation of a provided procedure; runs on the owner's I/O context.
  using InvocationHandler = std::function<void(const wamp::Invocation&)>;

  virtual void publish(const std::string& topic, const WampArgs& args) = 0;
  virtual void rpc(const std::string& uri, const WampArgs& args, RpcCompletion completion) = 0;
  virtual void provide(const std::string& procedure, InvocationHandler handler) = 0;
  virtual void answerInvocation(const InvocationAnswer& answer) = 0;
  virtual void answerInvocationError(const InvocationAnswer& answer, const std::string& errorUri) = 0;
  // Coroutines on the owner's I/O context: they suspend the caller's coroutine, never
  // a thread.
  virtual boost::asio::awaitable<WampResponse> rpcWithRetry(std::string uri, WampArgs args,
                                                            std::chrono::milliseconds timeout,
                                                            std::chrono::milliseconds retryDelay,
                                                            std::uint32_t attempts) = 0;
  virtual boost::asio::awaitable<WampResponse> rpcWithTimeout(std::string uri, WampArgs args,
                                                              std::chrono::milliseconds timeout) = 0;
  virtual ~WampCliI() = default;
};

}  // namespace talkgate
