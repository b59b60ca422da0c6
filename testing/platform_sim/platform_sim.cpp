#include "testing/platform_sim/platform_sim.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#if BRIDGE_SIM_TLS
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace bridge::sim {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::use_awaitable;

std::map<std::string, std::string> query_of(std::string_view target) {
  std::map<std::string, std::string> out;
  const auto q = target.find('?');
  if (q == std::string_view::npos) return out;
  std::string_view rest = target.substr(q + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    out[std::string(pair.substr(0, eq))] =
        eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return out;
}

// Sends to one accepted connection, one write at a time.
struct Connection {
  virtual ~Connection() = default;
  virtual void send(std::string frame, bool binary) = 0;
  virtual void close(int code) = 0;
  virtual void close_eagerly(int code) = 0;
  virtual void stop_reading() = 0;
};

// A read takes at most this much of a message at a time.
constexpr std::size_t kReadPart = 64 * 1024;

}  // namespace

struct PlatformSim::Impl {
  explicit Impl(SimOptions opts) : options(std::move(opts)) {}

  SimOptions options;
#if BRIDGE_SIM_TLS
  std::optional<asio::ssl::context> tls;  // before io: streams in pending frames use it
#endif
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;

  mutable std::mutex mutex;  // guards everything below
  bool key_accepted = true;
  std::vector<Received> received;
  std::vector<Json> registrations;
  int connections = 0;
  int refusals = 0;
  int open = 0;
  std::size_t received_bytes = 0;
  std::vector<int> close_codes;         // of the close frames the bridge sent
  std::shared_ptr<Connection> current;  // sim thread only

  template <typename Stream>
  class WsConnection final : public Connection,
                             public std::enable_shared_from_this<WsConnection<Stream>> {
   public:
    WsConnection(Impl& impl, Stream stream)
        : impl_(impl), ws_(std::move(stream)), never_(ws_.get_executor()) {
      never_.expires_at(asio::steady_timer::time_point::max());
    }

    asio::awaitable<void> accept(http::request<http::string_body> upgrade) {
      co_await ws_.async_accept(upgrade, use_awaitable);
      ws_.read_message_max(0);
    }

    asio::awaitable<void> serve(int number) {
      for (;;) {
        beast::flat_buffer buffer;
        boost::system::error_code ec;
        // In parts, so that stop_reading() takes effect within a message.
        do {
          if (!reading_) {
            co_await never_.async_wait(asio::redirect_error(use_awaitable, ec));
            co_return;
          }
          const std::size_t n = co_await ws_.async_read_some(
              buffer, kReadPart, asio::redirect_error(use_awaitable, ec));
          const std::lock_guard lock(impl_.mutex);
          impl_.received_bytes += n;
        } while (!ec && !ws_.is_message_done());
        if (ec == websocket::error::closed) {
          const std::lock_guard lock(impl_.mutex);
          impl_.close_codes.push_back(static_cast<int>(ws_.reason().code));
        }
        if (ec) break;
        const std::string text = beast::buffers_to_string(buffer.data());
        Json message;
        try {
          message = parse_bounded(text);
        } catch (const std::exception&) {
          message = text;
        }
        {
          const std::lock_guard lock(impl_.mutex);
          impl_.received.push_back({message, text, std::chrono::steady_clock::now(), number});
        }
        if (impl_.options.ack_heartbeats && message.is_object() &&
            message.value("type", "") == "heartbeat") {
          send(dump_frame(Json{{"type", "heartbeat_ack"}}), false);
        }
      }
    }

    void send(std::string frame, bool binary) override {
      push(Outgoing{std::move(frame), binary, 0});
    }

    // Queued like a frame: Beast runs one write-side operation at a time.
    void close(int code) override { push(Outgoing{{}, false, code}); }
    void close_eagerly(int code) override { push(Outgoing{{}, false, code, true}); }

    void stop_reading() override {
      reading_ = false;
      // No more room on our side: the bridge's writes stall sooner.
      boost::system::error_code ignored;
      beast::get_lowest_layer(ws_).socket().set_option(asio::socket_base::receive_buffer_size(4096),
                                                       ignored);
    }

   private:
    struct Outgoing {
      std::string frame;
      bool binary = false;
      int close_code = 0;  // not 0: a close frame instead of a message
      bool eager = false;  // the close frame, then a reset without waiting
    };

    void push(Outgoing out) {
      queue_.push_back(std::move(out));
      if (queue_.size() == 1) write_next();
    }

    void write_next() {
      auto done = [self = this->shared_from_this()](const boost::system::error_code& ec,
                                                    std::size_t = 0) {
        self->queue_.pop_front();
        if (ec) self->queue_.clear();
        if (!self->queue_.empty()) self->write_next();
      };
      Outgoing& next = queue_.front();
      if (next.eager) {
        // An unmasked close frame written past the WebSocket layer, which
        // would otherwise wait for the bridge's answer. Without delay: the
        // reset drops what is still queued.
        boost::system::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
        const auto code = static_cast<unsigned>(next.close_code);
        auto frame = std::make_shared<std::array<unsigned char, 4>>(std::array<unsigned char, 4>{
            0x88, 0x02, static_cast<unsigned char>(code >> 8U), static_cast<unsigned char>(code)});
        asio::async_write(ws_.next_layer(), asio::buffer(*frame),
                          [done, frame, self = this->shared_from_this()](
                              const boost::system::error_code& ec, std::size_t) mutable {
                            auto& socket = beast::get_lowest_layer(self->ws_).socket();
                            boost::system::error_code ignored;
                            socket.set_option(asio::socket_base::linger(true, 0), ignored);
                            socket.close(ignored);
                            done(ec);
                          });
        return;
      }
      if (next.close_code != 0) {
        ws_.async_close(static_cast<websocket::close_code>(next.close_code),
                        [done](const boost::system::error_code& ec) mutable { done(ec); });
        return;
      }
      ws_.binary(next.binary);
      ws_.async_write(asio::buffer(next.frame), done);
    }

    Impl& impl_;
    websocket::stream<Stream> ws_;
    std::deque<Outgoing> queue_;
    bool reading_ = true;
    asio::steady_timer never_;  // where a connection that stopped reading waits
  };

  template <typename Stream>
  asio::awaitable<void> handle(Stream stream) {
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.body_limit(std::uint64_t{1} << 30U);  // no practical limit
    co_await http::async_read(stream, buffer, parser, use_awaitable);
    auto request = parser.release();
    const std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));

    if (path == "/api/v1/bridge/connect" && websocket::is_upgrade(request)) {
      auto query = query_of(target);
      bool accepted = false;
      {
        const std::lock_guard lock(mutex);
        accepted = key_accepted && query["company_id"] == options.company_id &&
                   query["api_key"] == options.api_key;
        if (!accepted) ++refusals;
      }
      if (!accepted) {
        co_await respond(stream, request, options.reject_status,
                         R"({"detail":"connexion refusée"})");
        co_return;
      }
      auto connection = std::make_shared<WsConnection<Stream>>(*this, std::move(stream));
      co_await connection->accept(std::move(request));
      // Sends reach the connection only once its handshake is complete.
      int number = 0;
      {
        const std::lock_guard lock(mutex);
        number = ++connections;
        ++open;
      }
      current = connection;
      try {
        co_await connection->serve(number);
      } catch (const std::exception&) {
        // A dropped connection ends like a closed one.
      }
      const std::lock_guard lock(mutex);
      --open;
      co_return;
    }

    if (path == "/api/v1/bridge/register-key" && request.method() == http::verb::post) {
      Json body;
      try {
        body = parse_bounded(request.body());
      } catch (const std::exception&) {
        body = request.body();
      }
      {
        const std::lock_guard lock(mutex);
        registrations.push_back(body);
        const bool success = options.register_status / 100 == 2 &&
                             options.register_answer.is_object() &&
                             options.register_answer.value("success", false);
        if (success && options.accept_key_on_registration) key_accepted = true;
      }
      co_await respond(stream, request, options.register_status,
                       dump_frame(options.register_answer));
      co_return;
    }
    co_await respond(stream, request, 404, R"({"detail":"introuvable"})");
  }

  template <typename Stream>
  static asio::awaitable<void> respond(Stream& stream, const http::request<http::string_body>& req,
                                       int status, std::string body) {
    http::response<http::string_body> res{static_cast<http::status>(status), req.version()};
    res.set(http::field::content_type, "application/json");
    res.keep_alive(false);
    res.body() = std::move(body);
    res.prepare_payload();
    co_await http::async_write(stream, res, use_awaitable);
  }

  asio::awaitable<void> accept_loop() {
    for (;;) {
      boost::system::error_code ec;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
      if (ec) co_return;
      asio::co_spawn(io, serve_socket(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve_socket(tcp::socket socket) {
    try {
#if BRIDGE_SIM_TLS
      if (tls) {
        beast::ssl_stream<beast::tcp_stream> stream(beast::tcp_stream(std::move(socket)), *tls);
        co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
        co_await handle(std::move(stream));
        co_return;
      }
#endif
      co_await handle(beast::tcp_stream(std::move(socket)));
    } catch (const std::exception&) {
      // Failed handshakes (the bridge refusing our certificate) and dropped peers.
    }
  }

  void post(std::function<void(Connection&)> action) {
    asio::post(io, [this, action = std::move(action)] {
      if (current) action(*current);
    });
  }
};

PlatformSim::PlatformSim(SimOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
  auto& impl = *impl_;
  impl.key_accepted = impl.options.key_accepted;
#if BRIDGE_SIM_TLS
  if (impl.options.tls) {
    impl.tls.emplace(asio::ssl::context::tls_server);
    impl.tls->use_certificate_chain_file(impl.options.tls->certificate_chain.string());
    impl.tls->use_private_key_file(impl.options.tls->private_key.string(), asio::ssl::context::pem);
  }
#endif
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl.acceptor.open(endpoint.protocol());
  impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl.acceptor.bind(endpoint);
  impl.acceptor.listen();
  asio::co_spawn(impl.io, impl.accept_loop(), asio::detached);
  impl.thread = std::thread([&impl] { impl.io.run(); });
}

PlatformSim::~PlatformSim() {
  impl_->io.stop();
  impl_->thread.join();
}

unsigned short PlatformSim::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string PlatformSim::url() const {
  return (impl_->options.tls ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(port());
}

void PlatformSim::send_request(const Json& request_id, const std::string& endpoint,
                               const Json& params) {
  Json message = {{"type", "request"}, {"request_id", request_id}, {"endpoint", endpoint}};
  if (!params.is_null()) message["params"] = params;
  send_text(dump_frame(message));
}

void PlatformSim::send_text(std::string frame) {
  impl_->post([frame = std::move(frame)](Connection& c) { c.send(frame, false); });
}

void PlatformSim::send_binary(std::string frame) {
  impl_->post([frame = std::move(frame)](Connection& c) { c.send(frame, true); });
}

void PlatformSim::close_connection(int code) {
  impl_->post([code](Connection& c) { c.close(code); });
}

void PlatformSim::close_eagerly(int code) {
  impl_->post([code](Connection& c) { c.close_eagerly(code); });
}

void PlatformSim::stop_reading() {
  impl_->post([](Connection& c) { c.stop_reading(); });
}

void PlatformSim::set_key_accepted(bool accepted) {
  const std::lock_guard lock(impl_->mutex);
  impl_->key_accepted = accepted;
}

std::vector<Received> PlatformSim::received() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::vector<Received> PlatformSim::received_of_type(const std::string& type) const {
  std::vector<Received> out;
  for (auto& r : received()) {
    if (r.message.is_object() && r.message.value("type", "") == type) out.push_back(r);
  }
  return out;
}

std::vector<Json> PlatformSim::registrations() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->registrations;
}

int PlatformSim::connections() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

int PlatformSim::refusals() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->refusals;
}

int PlatformSim::open_connections() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->open;
}

std::vector<int> PlatformSim::close_codes() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->close_codes;
}

std::size_t PlatformSim::received_bytes() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->received_bytes;
}

bool PlatformSim::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::optional<Json> PlatformSim::wait_response(const Json& request_id,
                                               std::chrono::milliseconds timeout) const {
  std::optional<Json> found;
  wait_until(
      [&] {
        for (auto& r : received_of_type("response")) {
          if (r.message.contains("request_id") && r.message["request_id"] == request_id) {
            found = r.message;
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

}  // namespace bridge::sim
