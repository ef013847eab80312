// The timed procedure calls of CWampClient: coroutines on the owner's I/O context.
#include <memory>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/wamp_client.h"
#include "platform/wamp_log.h"

namespace talkgate {

namespace {

// Result of one call whose time ran out. rpcWithRetry returns the second URI once every attempt
// has failed.
constexpr const char* kLocalTimeoutUri = "wamp.error.local_timeout";
constexpr const char* kRetriesExhaustedUri = "com.quillon.error.timeout";

// as_tuple hands the wait's error code back as a value, so a cancelled timer resumes the coroutine
// instead of throwing.
constexpr auto kNoThrow = boost::asio::as_tuple(boost::asio::use_awaitable);

// One call's race between its answer and its time limit. Both sides run on the I/O
// context's one thread, so `done` needs no lock.
struct TimedCall {
  // Held by shared_ptr because the rpc completion may run after the coroutine has returned. A late
  // answer then still has a live object to check.
  explicit TimedCall(boost::asio::io_context& io) : timer(io) {}
  boost::asio::steady_timer timer;
  WampResponse response;
  bool done = false;
};

}  // namespace

// The timer is armed before the call is sent. The completion posted by rpc stores the answer and
// cancels the timer. The coroutine resumes on expiry or on that cancel, and done tells which one
// happened. Without a session, rpc never answers, so the timer decides.
boost::asio::awaitable<WampResponse> CWampClient::rpcWithTimeout(std::string uri, WampArgs args,
                                                                 std::chrono::milliseconds timeout) {
  auto call = std::make_shared<TimedCall>(ioContext_);
  call->timer.expires_after(timeout);
  rpc(uri, args, [call](const WampResponse& answer) {
    // An answer arriving after the timeout is logged and dropped.
    if (call->done) {
      WampLog::get().error("Rpc already timed out before getting answer from broker");
      return;
    }
    call->done = true;
    WampLog::get().trace("Got answer from broker");
    call->response = answer;
    call->timer.cancel();
  });
  co_await call->timer.async_wait(kNoThrow);
  if (!call->done) {
    call->done = true;
    log().always("No answer from broker in time..");
    call->response.errorUri = kLocalTimeoutUri;
  }
  co_return call->response;
}

// Any non-empty errorUri counts as a failure, whether a local timeout or the router's error. The
// pause follows every failed attempt, the last one included. With attempts == 0 the loop is
// skipped and the exhausted URI comes back at once.
boost::asio::awaitable<WampResponse> CWampClient::rpcWithRetry(std::string uri, WampArgs args,
                                                               std::chrono::milliseconds timeout,
                                                               std::chrono::milliseconds retryDelay,
                                                               std::uint32_t attempts) {
  for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
    WampResponse response = co_await rpcWithTimeout(uri, args, timeout);
    if (response.errorUri.empty()) co_return response;
    boost::asio::steady_timer pause(ioContext_, retryDelay);
    co_await pause.async_wait(kNoThrow);
  }
  WampResponse failed;
  failed.errorUri = kRetriesExhaustedUri;
  co_return failed;
}

}  // namespace talkgate
