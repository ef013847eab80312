// The link over Boost.Beast, one small function per asynchronous step, each handling its
// error first, as Beast's own client examples do.
#include "websocket_link.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <deque>
#include <optional>
#include <type_traits>
#include <vector>

namespace talkgate::wamp {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Succeeds only when the host is a literal IPv4 or IPv6 address, so "localhost" yields nullopt;
// Start uses this to skip DNS, and StartTlsHandshake uses it to skip SNI.
std::optional<asio::ip::address> AsAddress(const std::string& host) {
  error_code error;
  const asio::ip::address address = asio::ip::make_address(host, error);
  if (error) return std::nullopt;
  return address;
}

// Checks the end certificate against the host and reports a mismatch the way OpenSSL's
// own host check does (X509_V_ERR_HOSTNAME_MISMATCH), then lets the caller's hook decide.
class PeerVerifier {
 public:
  PeerVerifier(std::string host, VerifyHook hook) : host_(std::move(host)), hook_(std::move(hook)) {}

  // The host check runs only at depth 0, the end certificate, and is given true so it judges the
  // name alone; OpenSSL's own verdict for the chain stays in preverified.
  bool operator()(bool preverified, ssl::verify_context& context) const {
    X509_STORE_CTX* store = context.native_handle();
    if (X509_STORE_CTX_get_error_depth(store) == 0 &&
        !ssl::host_name_verification(host_)(true, context)) {
      // An error already recorded for this certificate is kept rather than overwritten by the
      // mismatch.
      if (X509_STORE_CTX_get_error(store) == X509_V_OK) {
        X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
      }
      preverified = false;
    }
    // With no hook, the combined verdict stands; a hook gets the store, with its error set, and
    // may accept or refuse either way.
    return hook_ ? hook_(preverified, store) : preverified;
  }

 private:
  std::string host_;
  VerifyHook hook_;
};

template <class NextLayer>
class BeastLink final : public WebSocketLink {
 public:
  // Chosen at compile time: it decides which constructor exists and whether OnConnect goes through
  // TLS.
  static constexpr bool kTls = std::is_same_v<NextLayer, TlsStream>;

  BeastLink(asio::io_context& io, const SessionSettings& settings)
    requires(!kTls)
      : settings_(settings), resolver_(io), ws_(io) {}

  // tlsContext_ is declared before ws_, so it is built first and *tlsContext_ is valid when ws_
  // takes it.
  BeastLink(asio::io_context& io, const SessionSettings& settings,
            std::unique_ptr<ssl::context> tlsContext)
    requires(kTls)
      : settings_(settings), tlsContext_(std::move(tlsContext)), resolver_(io),
        ws_(io, *tlsContext_) {}

  // Handlers are stored before any asynchronous step so every completion finds them; a literal
  // address connects to its single endpoint without resolving.
  void Start(Handlers handlers) override {
    handlers_ = std::move(handlers);
    if (const auto address = AsAddress(settings_.host)) {
      Connect(std::vector{tcp::endpoint(*address, settings_.port)});
      return;
    }
    resolver_.async_resolve(settings_.host, std::to_string(settings_.port),
                            beast::bind_front_handler(&BeastLink::OnResolve, this));
  }

  // Only one async_write runs at a time: Send("a") starts writing, Send("b") only queues, and
  // OnWrite for "a" pops it and writes "b".
  void Send(std::string text) override {
    if (ended_ || closeRequested_) return;
    outbox_.push_back(std::move(text));
    if (!writing_) WriteNext();
  }

  // Extra calls while a ping is in flight are dropped, not queued.
  void Ping() override {
    if (ended_ || closeRequested_ || pinging_) return;
    pinging_ = true;
    ws_.async_ping({}, beast::bind_front_handler(&BeastLink::OnPing, this));
  }

  // Only marks the request; CloseWhenIdle defers while a write, ping or read is pending, and their
  // completions call it again.
  void Close() override {
    if (ended_ || closeRequested_) return;
    closeRequested_ = true;
    CloseWhenIdle();
  }

  // ended_ is set first, so every completion that fires afterwards, typically with
  // operation_aborted, returns without touching handlers; closing the socket cancels the pending
  // operations.
  void Abort() override {
    if (ended_) return;
    ended_ = true;
    resolver_.cancel();
    beast::get_lowest_layer(ws_).close();
  }

 private:
  void OnResolve(error_code error, tcp::resolver::results_type results) {
    if (ended_) return;
    if (error) return End({CloseReason::ConnectFailed, error.message(), error.value()});
    Connect(results);
  }

  template <class Endpoints>
  void Connect(const Endpoints& endpoints) {
    beast::get_lowest_layer(ws_).expires_after(settings_.connectTimeout);
    beast::get_lowest_layer(ws_).async_connect(
        endpoints, beast::bind_front_handler(&BeastLink::OnConnect, this));
  }

  void OnConnect(error_code error, const tcp::endpoint&) {
    if (ended_) return;
    // Timeouts come from the tcp_stream expiry set in Connect and carry no error number;
    // errorNumber is kept only for resolve and connect failures.
    if (error == beast::error::timeout) return End({CloseReason::ConnectTimeout, error.message(), 0});
    if (error) return End({CloseReason::ConnectFailed, error.message(), error.value()});
    if constexpr (kTls) {
      StartTlsHandshake();
    } else {
      StartWebSocketHandshake();
    }
  }

  void StartTlsHandshake() {
    SSL* connection = ws_.next_layer().native_handle();
    SSL_set_min_proto_version(connection, TLS1_3_VERSION);
    // SNI is for names only; an address in SNI is forbidden.
    if (!AsAddress(settings_.host) &&
        SSL_set_tlsext_host_name(connection, settings_.host.c_str()) != 1) {
      // Ends before any handshake is attempted, so no TLS bytes are sent.
      return End({CloseReason::TlsHandshakeFailed, "cannot set the server name", 0});
    }
    ws_.next_layer().set_verify_callback(PeerVerifier(settings_.host, settings_.tls->verify));
    // The same tcp_stream expiry now bounds the TLS handshake; a timeout reaches OnTlsHandshake as
    // beast::error::timeout.
    beast::get_lowest_layer(ws_).expires_after(settings_.tlsHandshakeTimeout);
    ws_.next_layer().async_handshake(ssl::stream_base::client,
                                     beast::bind_front_handler(&BeastLink::OnTlsHandshake, this));
  }

  void OnTlsHandshake(error_code error) {
    if (ended_) return;
    if (error == beast::error::timeout) {
      return End({CloseReason::TlsHandshakeTimeout, error.message(), 0});
    }
    if (error) return End({CloseReason::TlsHandshakeFailed, error.message(), 0});
    StartWebSocketHandshake();
  }

  void StartWebSocketHandshake() {
    // Clears the TCP deadline, because from here Beast's websocket timeout governs; a stale
    // connect or TLS deadline would otherwise cut the handshake.
    beast::get_lowest_layer(ws_).expires_never();
    // Idle timeout none and keep-alive pings false, so Beast sends no pings of its own and Ping()
    // is the only source.
    ws_.set_option(websocket::stream_base::timeout{settings_.webSocketHandshakeTimeout,
                                                   websocket::stream_base::none(), false});
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
      request.set(http::field::sec_websocket_protocol, kSubprotocol);
      request.set(http::field::user_agent, "talkgate-wamp");
    }));
    // A larger incoming message fails the read with message_too_big, which OnRead turns into
    // MessageTooLarge.
    ws_.read_message_max(settings_.maxMessageSize);
    ws_.text(true);
    // The Host header is host:port, for example "localhost:8080".
    ws_.async_handshake(response_, settings_.host + ":" + std::to_string(settings_.port),
                        settings_.path,
                        beast::bind_front_handler(&BeastLink::OnWebSocketHandshake, this));
  }

  void OnWebSocketHandshake(error_code error) {
    if (ended_) return;
    if (error == beast::error::timeout) {
      return End({CloseReason::WebSocketHandshakeTimeout, error.message(), 0});
    }
    if (error) {
      std::string detail = error.message();
      // result_int is 0 when no HTTP response was parsed, so a status such as " (HTTP 404)" is
      // appended only when the server really answered.
      if (response_.result_int() != 0) {
        detail += " (HTTP " + std::to_string(response_.result_int()) + ")";
      }
      return End({CloseReason::WebSocketHandshakeFailed, detail, 0});
    }
    // Beast accepts any answer here; a router speaking another serialisation would
    // misread every frame.
    const auto chosen = response_[http::field::sec_websocket_protocol];
    // An exact match is required; a missing header gives an empty value and the "chose no
    // subprotocol" detail.
    if (chosen != kSubprotocol) {
      return End({CloseReason::SubprotocolRefused,
                  chosen.empty() ? std::string("the server chose no subprotocol")
                                 : "the server chose " + std::string(chosen),
                  0});
    }
    // From here on the same limit bounds the closing handshake.
    ws_.set_option(websocket::stream_base::timeout{settings_.closeTimeout,
                                                   websocket::stream_base::none(), false});
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      // Only pongs are reported; Beast answers the peer's pings itself, and close frames surface
      // through the read.
      if (kind == websocket::frame_type::pong && !ended_) handlers_.onPong();
    });
    handlers_.onOpen();
    // onOpen may end or abort the link, so the first read starts only if it is still alive.
    if (!ended_) ReadNext();
  }

  void ReadNext() {
    // Stays true until OnRead, so CloseWhenIdle waits for the pending read to finish.
    reading_ = true;
    ws_.async_read(inbox_, beast::bind_front_handler(&BeastLink::OnRead, this));
  }

  void OnRead(error_code error, std::size_t) {
    reading_ = false;
    if (ended_) return;
    // After our own close request, the peer's close counts as the end of Close(); otherwise it is
    // reported with the peer's code, e.g. "the peer closed the WebSocket (code 1001, going away)".
    if (error == websocket::error::closed) {
      if (closeRequested_) return End({CloseReason::ClosedByClient, {}, 0});
      const websocket::close_reason& reason = ws_.reason();
      std::string detail = "the peer closed the WebSocket (code " + std::to_string(reason.code);
      if (!reason.reason.empty()) detail += ", " + std::string(reason.reason.c_str());
      return End({CloseReason::ConnectionLost, detail + ")", 0});
    }
    if (error == websocket::error::message_too_big) {
      return End({CloseReason::MessageTooLarge,
                  "a message exceeded " + std::to_string(settings_.maxMessageSize) + " bytes", 0});
    }
    if (error) return End({CloseReason::ConnectionLost, error.message(), 0});
    // The view points into inbox_ and is valid only during onMessage, since the buffer is consumed
    // right after; handlers must copy anything they keep.
    const auto frame = inbox_.cdata();
    handlers_.onMessage(std::string_view(static_cast<const char*>(frame.data()), frame.size()),
                        ws_.got_text());
    inbox_.consume(inbox_.size());
    if (ended_) return;
    // With a close pending, no new read starts, so CloseWhenIdle now sees reading_ false.
    if (closeRequested_) return CloseWhenIdle();
    ReadNext();
  }

  void WriteNext() {
    writing_ = true;
    // The front string is popped only in OnWrite, so its buffer stays alive while async_write uses
    // it.
    ws_.async_write(asio::buffer(outbox_.front()),
                    beast::bind_front_handler(&BeastLink::OnWrite, this));
  }

  void OnWrite(error_code error, std::size_t) {
    writing_ = false;
    if (ended_) return;
    if (error) return End({CloseReason::ConnectionLost, error.message(), 0});
    outbox_.pop_front();
    if (!outbox_.empty()) return WriteNext();
    // The queue is drained, so a close that waited for the writes can go ahead now.
    if (closeRequested_) CloseWhenIdle();
  }

  // Completes when the ping frame is written, not when the pong arrives; pongs come through the
  // control callback.
  void OnPing(error_code error) {
    pinging_ = false;
    if (ended_) return;
    if (error) return End({CloseReason::ConnectionLost, error.message(), 0});
    if (closeRequested_) CloseWhenIdle();
  }

  // Beast allows no close while a write or ping is under way, and a close that meets a
  // pending read and the peer's own close frame can stall both; so the close waits for
  // the read to end (the closing handshake reads the rest itself).
  void CloseWhenIdle() {
    // closing_ keeps the several completions that call this from starting a second async_close.
    if (writing_ || pinging_ || reading_ || closing_) return;
    closing_ = true;
    ws_.async_close(websocket::close_code::normal,
                    beast::bind_front_handler(&BeastLink::OnClose, this));
  }

  void OnClose(error_code error) {
    if (ended_) return;
    if (error) return End({CloseReason::ConnectionLost, error.message(), 0});
    End({CloseReason::ClosedByClient, {}, 0});
  }

  // Every ending passes through here. Abort sets ended_ before onEnd runs, so onEnd fires once,
  // and anything that onEnd triggers returns early.
  void End(LinkEnd end) {
    if (ended_) return;
    Abort();
    handlers_.onEnd(std::move(end));
  }

  SessionSettings settings_;
  std::unique_ptr<ssl::context> tlsContext_;  // outlives ws_, which refers to it
  tcp::resolver resolver_;
  websocket::stream<NextLayer> ws_;
  websocket::response_type response_;
  beast::flat_buffer inbox_;
  std::deque<std::string> outbox_;
  Handlers handlers_;
  // These three flags mark in-flight operations that CloseWhenIdle must wait for.
  bool reading_ = false;
  bool writing_ = false;
  bool pinging_ = false;
  // Once set, Send and Ping are ignored.
  bool closeRequested_ = false;
  bool closing_ = false;
  // Set by Abort; after it, every completion and handler call is skipped.
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<WebSocketLink> MakeWebSocketLink(asio::io_context& io,
                                                 const SessionSettings& settings,
                                                 SslContextHandle tlsContext) {
  if (!tlsContext) return std::make_unique<BeastLink<PlainStream>>(io, settings);
  // release hands the raw SSL_CTX to asio::ssl::context, which takes ownership and frees it, so
  // the handle must not free it too.
  auto context = std::make_unique<ssl::context>(tlsContext.release());
  return std::make_unique<BeastLink<TlsStream>>(io, settings, std::move(context));
}

}  // namespace talkgate::wamp
