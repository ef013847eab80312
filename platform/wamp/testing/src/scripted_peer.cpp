/*
 * Runs a loopback WebSocket server, plain or TLS, on one I/O thread so a test can play the router
 * against the client under test. Each accepted socket becomes the current connection: the
 * generation number goes up, the shared Observations are reset, and the previous connection is
 * dropped. A WebSocketConnection goes through the TLS handshake, the upgrade read and the accept,
 * then reads frames until an error, and it records the upgrade and every frame in Observations
 * under its mutex. Test-thread calls wait on Observations' condition variable with a time limit.
 * Send, Drop and Freeze are posted to the I/O thread, because current_ and silent_ are touched
 * only there.
 */
#include "talkgate/wamp/testing/scripted_peer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json/parse.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace talkgate::wamp::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// What the I/O thread learns about the current connection, for the test thread.
struct Observations {
  // Guards every field below, which both the test thread and the I/O thread read and write.
  std::mutex mutex;
  std::condition_variable changed;
  // Number of the newest accepted connection, 0 before the first; Connections() reports it.
  int generation = 0;
  // Text of each received message, oldest first, for the newest connection only, since OnAccepted
  // clears it.
  std::deque<std::string> frames;
  std::optional<UpgradeRequest> upgrade;
  // Set when the current connection's handshake, read or write fails, including after Drop closes
  // its socket.
  bool clientGone = false;

  // Applies change under the lock only while connection is still the newest, then wakes every
  // waiter after releasing it. Example: connection 1 fails after connection 2 was accepted;
  // generation is 2, so its clientGone never reaches the test.
  template <class Change>
  void Update(int connection, Change change) {
    {
      std::lock_guard lock(mutex);
      if (connection != generation) return;  // a replaced connection has nothing to say
      change();
    }
    changed.notify_all();
  }

  // The caller must already hold lock on mutex. Returns the predicate's value when the limit runs
  // out, so a condition met right at the deadline still counts.
  template <class Ready>
  bool Wait(std::chrono::milliseconds limit, std::unique_lock<std::mutex>& lock, Ready ready) {
    return changed.wait_for(lock, limit, ready);
  }
};

// Lets Impl keep one current_ pointer for both the plain and the TLS connection.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Start() = 0;
  virtual void Send(std::string bytes, bool binary) = 0;
  virtual void Drop() = 0;
};

// Every handler binds shared_from_this, so a connection stays alive while any of its operations is
// pending, even after Impl has replaced current_.
template <class NextLayer>
class WebSocketConnection final : public Connection,
                                  public std::enable_shared_from_this<WebSocketConnection<NextLayer>> {
 public:
  // True for the ssl_stream instantiation, which needs a TLS handshake before the HTTP upgrade.
  static constexpr bool kTls = !std::is_same_v<NextLayer, beast::tcp_stream>;

  // The remaining arguments build the websocket stream: a socket, plus the TLS context for
  // TlsConnection. options_ only keeps a reference, so the PeerOptions must outlive the
  // connection.
  template <class... StreamArguments>
  WebSocketConnection(Observations& observations, int generation, const PeerOptions& options,
                      StreamArguments&&... arguments)
      : observations_(observations), generation_(generation), options_(options),
        ws_(std::forward<StreamArguments>(arguments)...) {}

  void Start() override {
    if constexpr (kTls) {
      ws_.next_layer().async_handshake(
          ssl::stream_base::server,
          beast::bind_front_handler(&WebSocketConnection::OnTlsHandshake, this->shared_from_this()));
    } else {
      ReadUpgrade();
    }
  }

  // Queues a message and starts a write only when the queue was empty, because a websocket stream
  // allows one write in flight; OnWrite then drains the rest in order.
  void Send(std::string bytes, bool binary) override {
    outbox_.emplace_back(std::move(bytes), binary);
    if (outbox_.size() == 1) WriteNext();
  }

  // Closes the TCP socket beneath any TLS layer; pending reads and writes then fail and report
  // Gone.
  void Drop() override { beast::get_lowest_layer(ws_).close(); }

 private:
  void OnTlsHandshake(error_code error) {
    if (error) return Gone();
    ReadUpgrade();
  }

  // Reads the HTTP request itself instead of letting async_accept read it, so the target and the
  // offered subprotocol stay in request_ for WaitUpgrade.
  void ReadUpgrade() {
    http::async_read(ws_.next_layer(), inbox_, request_,
                     beast::bind_front_handler(&WebSocketConnection::OnUpgradeRead,
                                               this->shared_from_this()));
  }

  // Anything that is not a WebSocket upgrade ends the connection. The decorator puts the
  // configured subprotocol in the response only when one is set, whatever the client offered.
  void OnUpgradeRead(error_code error, std::size_t) {
    if (error || !websocket::is_upgrade(request_)) return Gone();
    ws_.set_option(websocket::stream_base::decorator(
        [protocol = options_.subprotocol](websocket::response_type& response) {
          if (protocol) response.set(http::field::sec_websocket_protocol, *protocol);
        }));
    ws_.async_accept(request_, beast::bind_front_handler(&WebSocketConnection::OnAccept,
                                                         this->shared_from_this()));
  }

  void OnAccept(error_code error) {
    if (error) return Gone();
    // A missing Sec-WebSocket-Protocol header is recorded as an empty string.
    UpgradeRequest upgrade{std::string(request_.target()),
                           std::string(request_[http::field::sec_websocket_protocol])};
    observations_.Update(generation_, [&] { observations_.upgrade = std::move(upgrade); });
    ReadNext();
  }

  void ReadNext() {
    ws_.async_read(inbox_, beast::bind_front_handler(&WebSocketConnection::OnRead,
                                                     this->shared_from_this()));
  }

  void OnRead(error_code error, std::size_t) {
    if (error) return Gone();
    // Copies the whole message and empties the buffer before the next read, so frames never run
    // together.
    std::string frame = beast::buffers_to_string(inbox_.data());
    inbox_.consume(inbox_.size());
    observations_.Update(generation_, [&] { observations_.frames.push_back(std::move(frame)); });
    ReadNext();
  }

  // The frame type is set for each message from its queue entry, just before that message is
  // written.
  void WriteNext() {
    ws_.binary(outbox_.front().second);
    ws_.async_write(asio::buffer(outbox_.front().first),
                    beast::bind_front_handler(&WebSocketConnection::OnWrite, this->shared_from_this()));
  }

  // The entry is popped only after its write completes, which keeps the buffer given to
  // async_write alive until then.
  void OnWrite(error_code error, std::size_t) {
    if (error) return Gone();
    outbox_.pop_front();
    if (!outbox_.empty()) WriteNext();
  }

  // Only raises the flag; nothing is retried, and the connection is freed once its last handler
  // returns.
  void Gone() {
    observations_.Update(generation_, [&] { observations_.clientGone = true; });
  }

  Observations& observations_;
  // Fixed at accept; Update compares it with Observations::generation.
  const int generation_;
  const PeerOptions& options_;
  websocket::stream<NextLayer> ws_;
  beast::flat_buffer inbox_;
  http::request<http::string_body> request_;
  // Messages waiting to be written, each with its binary flag; the front entry is the one in
  // flight.
  std::deque<std::pair<std::string, bool>> outbox_;
};

using PlainConnection = WebSocketConnection<beast::tcp_stream>;
using TlsConnection = WebSocketConnection<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

class ScriptedPeer::Impl {
 public:
  explicit Impl(PeerOptions options)
      : options_(std::move(options)),
        acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    if (options_.tls) {
      certificate_ = MakeSelfSignedCertificate(options_.certificate);
      tlsContext_.use_certificate_chain(asio::buffer(certificate_.certificatePem));
      tlsContext_.use_private_key(asio::buffer(certificate_.privateKeyPem), ssl::context::pem);
      // Zero leaves the context's protocol range as it is.
      if (options_.maxTlsVersion != 0) {
        SSL_CTX_set_max_proto_version(tlsContext_.native_handle(), options_.maxTlsVersion);
      }
    }
    AcceptNext();
    thread_ = std::thread([this] { io_.run(); });
  }

  // Releases any Freeze first: a handler blocked in thaw_.wait would keep the I/O thread from ever
  // seeing stop(), and join() would hang.
  ~Impl() {
    {
      std::lock_guard lock(freezeMutex_);
      thawed_ = true;
    }
    thaw_.notify_all();
    io_.stop();
    thread_.join();
  }

  std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }
  const Certificate& ServerCertificate() const { return certificate_; }

  // Returns a copy, so later calls see the same upgrade until the next connection resets it.
  std::optional<UpgradeRequest> WaitUpgrade(std::chrono::milliseconds limit) {
    std::unique_lock lock(observations_.mutex);
    if (!observations_.Wait(limit, lock, [this] { return observations_.upgrade.has_value(); })) {
      return std::nullopt;
    }
    return observations_.upgrade;
  }

  // Each call removes one frame; on timeout nothing is removed.
  std::optional<std::string> NextFrame(std::chrono::milliseconds limit) {
    std::unique_lock lock(observations_.mutex);
    if (!observations_.Wait(limit, lock, [this] { return !observations_.frames.empty(); })) {
      return std::nullopt;
    }
    std::string frame = std::move(observations_.frames.front());
    observations_.frames.pop_front();
    return frame;
  }

  bool WaitClientGone(std::chrono::milliseconds limit) {
    std::unique_lock lock(observations_.mutex);
    return observations_.Wait(limit, lock, [this] { return observations_.clientGone; });
  }

  // Counts every connection accepted so far, answered or not.
  int Connections() {
    std::lock_guard lock(observations_.mutex);
    return observations_.generation;
  }

  // Posted because current_ is touched only on the I/O thread; if no connection has been answered
  // yet, the message is discarded.
  void Send(std::string bytes, bool binary) {
    asio::post(io_, [this, bytes = std::move(bytes), binary]() mutable {
      if (current_) current_->Send(std::move(bytes), binary);
    });
  }

  // Destroying the sockets in silent_ also closes every connection that was never answered.
  void Drop() {
    asio::post(io_, [this] {
      if (current_) current_->Drop();
      silent_.clear();
    });
  }

  // Blocks the I/O thread itself, so no reads, writes, ping replies or accepts happen afterwards.
  // Only the destructor sets thawed_, so a freeze lasts until the peer is destroyed.
  void Freeze() {
    asio::post(io_, [this] {
      std::unique_lock lock(freezeMutex_);
      thaw_.wait(lock, [this] { return thawed_; });
    });
  }

 private:
  // Keeps one accept pending at a time; an error ends the loop for good.
  void AcceptNext() {
    acceptor_.async_accept([this](error_code error, tcp::socket socket) {
      if (error) return;
      OnAccepted(std::move(socket));
      AcceptNext();
    });
  }

  // Observations are reset before the new connection starts, so a test waiting for a frame or
  // upgrade sees only the newest client. With answerHandshakes off, the socket is kept open but
  // never read, so the client stalls in its TLS or WebSocket handshake.
  void OnAccepted(tcp::socket socket) {
    int generation = 0;
    {
      std::lock_guard lock(observations_.mutex);
      generation = ++observations_.generation;
      observations_.frames.clear();
      observations_.upgrade.reset();
      observations_.clientGone = false;
    }
    if (current_) current_->Drop();
    if (!options_.answerHandshakes) {
      silent_.push_back(std::move(socket));
      return;
    }
    if (options_.tls) {
      current_ = std::make_shared<TlsConnection>(observations_, generation, options_, std::move(socket),
                                                 tlsContext_);
    } else {
      current_ = std::make_shared<PlainConnection>(observations_, generation, options_, std::move(socket));
    }
    current_->Start();
  }

  // Every connection refers to options_ and observations_; declared before io_, they outlive any
  // handler that io_ still holds when it is destroyed.
  const PeerOptions options_;
  Certificate certificate_;
  Observations observations_;
  // Before io_: connections still queued in io_ at its destruction refer to it.
  ssl::context tlsContext_{ssl::context::tls_server};
  asio::io_context io_{1};
  tcp::acceptor acceptor_;
  std::shared_ptr<Connection> current_;  // I/O thread only
  std::vector<tcp::socket> silent_;      // I/O thread only
  std::mutex freezeMutex_;
  std::condition_variable thaw_;
  bool thawed_ = false;
  std::thread thread_;
};

ScriptedPeer::ScriptedPeer(PeerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
ScriptedPeer::~ScriptedPeer() = default;

std::uint16_t ScriptedPeer::Port() const { return impl_->Port(); }
const Certificate& ScriptedPeer::ServerCertificate() const { return impl_->ServerCertificate(); }

std::optional<UpgradeRequest> ScriptedPeer::WaitUpgrade(std::chrono::milliseconds limit) {
  return impl_->WaitUpgrade(limit);
}

std::optional<std::string> ScriptedPeer::NextFrame(std::chrono::milliseconds limit) {
  return impl_->NextFrame(limit);
}

// Returns nullopt alike for a timeout, for text that is not JSON and for JSON that is not an
// array; the frame is used up in every case.
std::optional<json::array> ScriptedPeer::NextMessage(std::chrono::milliseconds limit) {
  const std::optional<std::string> frame = impl_->NextFrame(limit);
  if (!frame) return std::nullopt;
  error_code error;
  json::value parsed = json::parse(*frame, error);
  if (error || !parsed.is_array()) return std::nullopt;
  return std::move(parsed.get_array());
}

// Expects the first message to be HELLO (type 1) and answers WELCOME with the given ID and the
// broker and dealer roles; for sessionId 7 the reply starts [2, 7, ...]. On any other first
// message nothing is sent and nullopt is returned.
std::optional<json::array> ScriptedPeer::AcceptLogon(std::uint64_t sessionId) {
  std::optional<json::array> hello = NextMessage();
  if (!hello || hello->empty() || hello->front() != 1) return std::nullopt;
  Send(R"([2, )" + std::to_string(sessionId) + R"(, {"roles": {"broker": {}, "dealer": {}}}])");
  return hello;
}

void ScriptedPeer::Send(std::string text) { impl_->Send(std::move(text), false); }
void ScriptedPeer::SendBinary(std::string bytes) { impl_->Send(std::move(bytes), true); }
void ScriptedPeer::Drop() { impl_->Drop(); }
void ScriptedPeer::Freeze() { impl_->Freeze(); }
bool ScriptedPeer::WaitClientGone(std::chrono::milliseconds limit) { return impl_->WaitClientGone(limit); }
int ScriptedPeer::Connections() const { return impl_->Connections(); }

}  // namespace talkgate::wamp::testing
