#include "runtime/core/log.hpp"
#include "runtime/net/proxy_tunnel.hpp"
#include "runtime/net/tls.hpp"
#include "runtime/session/link.hpp"

#include <fmt/format.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::use_awaitable;

namespace {

// Keep-alive probes after 30 s without traffic, then every 10 s: a link whose
// other end vanished fails after about a minute instead of hours. Best effort:
// a system that refuses the settings keeps its own.
void keep_alive(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.set_option(asio::socket_base::keep_alive(true), ignored);
  const int idle = 30;
  const int interval = 10;
  const int count = 3;
  setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(socket.native_handle(), IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

template <typename NextLayer>
class WsLink final : public BridgeWebSocketClient::Link {
 public:
  // `tls` (null for ws://) must be the context that `next` refers to, if any.
  template <typename... Args>
  WsLink(const asio::any_io_executor& executor, std::shared_ptr<asio::ssl::context> tls,
         Args&&... next)
      : Link(executor),
        resolver_(executor),
        tls_(std::move(tls)),
        ws_(std::forward<Args>(next)...) {}

  asio::awaitable<void> open(const net::Url& url, const SessionTiming& timing) override {
    auto& tcp_layer = beast::get_lowest_layer(ws_);
    const auto proxy = net::proxy_for(url);
    if (proxy) log::info("🔄 Connexion par le proxy {} ({})", proxy->shown, proxy->source);
    const net::Hop hop = net::first_hop(url, proxy);
    const auto endpoints = co_await resolver_.async_resolve(hop.host, hop.port, use_awaitable);
    tcp_layer.expires_after(timing.handshake_timeout);
    co_await tcp_layer.async_connect(endpoints, use_awaitable);
    if (proxy) co_await net::open_tunnel(tcp_layer, *proxy, url);
    if constexpr (!std::is_same_v<NextLayer, beast::tcp_stream>) {
      net::prepare_tls_stream(ws_.next_layer(), url.host);
      co_await ws_.next_layer().async_handshake(asio::ssl::stream_base::client, use_awaitable);
    }
    // From here the WebSocket layer owns the timeouts: the opening handshake
    // is bounded, an idle link is not (heartbeats show liveness), and no
    // protocol pings are sent.
    tcp_layer.expires_never();
    ws_.set_option(websocket::stream_base::timeout{timing.handshake_timeout,
                                                   websocket::stream_base::none(), false});
    ws_.read_message_max(0);  // no size limit
    // A client masks what it sends, through this buffer: parts of a frame
    // leave whole instead of in 4 KiB pieces.
    ws_.write_buffer_bytes(kWritePart);
    ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
      req.set(beast::http::field::user_agent, "telvara-bridge");
    }));
    websocket::response_type response;
    boost::system::error_code ec;
    co_await ws_.async_handshake(response, url.host_header(), url.target,
                                 asio::redirect_error(use_awaitable, ec));
    if (ec == websocket::error::upgrade_declined) {
      const int status = static_cast<int>(response.result_int());
      throw HandshakeRejected(
          status, fmt::format("connexion WebSocket refusée par le VPS: HTTP {}", status));
    }
    if (ec) throw boost::system::system_error(ec);
    // The close handshake waits at most close_timeout.
    ws_.set_option(websocket::stream_base::timeout{timing.close_timeout,
                                                   websocket::stream_base::none(), false});
    ws_.control_callback([this](websocket::frame_type kind, beast::string_view) {
      if (kind == websocket::frame_type::close) close_received_ = true;
    });
    keep_alive(tcp_layer.socket());
    tcp_layer.socket().set_option(tcp::no_delay(true), ec);
    opened = true;
  }

  asio::awaitable<std::string> read() override {
    beast::flat_buffer buffer;
    co_await ws_.async_read(buffer, use_awaitable);
    co_return beast::buffers_to_string(buffer.data());
  }

  asio::awaitable<void> write_text(std::string frame) override {
    ws_.text(true);
    std::size_t sent = 0;
    do {
      const std::size_t part = std::min(kWritePart, frame.size() - sent);
      const bool last = sent + part == frame.size();
      co_await ws_.async_write_some(last, asio::buffer(frame.data() + sent, part), use_awaitable);
      sent += part;
      note_progress();
    } while (sent < frame.size());
  }

  void close() override {
    if (!opened) {
      resolver_.cancel();
      beast::get_lowest_layer(ws_).socket().close();
      return;
    }
    if (closing_) return;
    closing_ = true;
    // The pending read ends (closed, or aborted as the close takes over the
    // reading); the link lives until the platform has answered the close frame.
    ws_.async_close(websocket::close_code::normal,
                    [keep = shared_from_this()](const boost::system::error_code&) {});
  }

  void abort() override {
    resolver_.cancel();
    boost::system::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  bool closing() const override { return closing_; }

  // A platform that drops the connection right after its close frame makes
  // our answer fail (reset, broken pipe): the close was still its choice.
  bool closed_by_peer(const boost::system::error_code& ec) const override {
    return ec == websocket::error::closed || (ec && close_received_);
  }

  int close_code() const override { return ws_.reason().code; }

  asio::awaitable<void> close_now() override {
    closing_ = true;
    co_await ws_.async_close(websocket::close_code::normal, use_awaitable);
  }

 private:
  tcp::resolver resolver_;
  std::shared_ptr<asio::ssl::context> tls_;  // outlives the stream using it
  websocket::stream<NextLayer> ws_;
  bool closing_ = false;
  bool close_received_ = false;  // the platform's close frame has arrived
};

}  // namespace

std::shared_ptr<BridgeWebSocketClient::Link> make_platform_link(
    const asio::any_io_executor& executor, const net::Url& url, const net::TlsOptions& options) {
  if (!url.secure())
    return std::make_shared<WsLink<beast::tcp_stream>>(executor, nullptr, executor);
  auto tls = std::make_shared<asio::ssl::context>(net::make_client_tls_context(options));
  return std::make_shared<WsLink<beast::ssl_stream<beast::tcp_stream>>>(executor, tls, executor,
                                                                        *tls);
}

}  // namespace bridge
