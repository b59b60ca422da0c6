#include "runtime/net/http_connection.hpp"

#include "runtime/net/http_answer.hpp"
#include "runtime/net/proxy_tunnel.hpp"
#include "runtime/net/url.hpp"

#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <optional>

namespace bridge::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Answers of a JSON service: far below this, and a runaway body stays bounded.
constexpr std::uint64_t kBodyLimit = std::uint64_t{64} << 20U;

struct Exchange {
  std::string method;
  std::string url;
  HeaderList headers;
  std::string body;
  std::chrono::milliseconds read_timeout;
};

std::string failure_text(const Exchange& request, std::string_view reason) {
  return without_query(
      fmt::format("Requête HTTP {} {} échouée: {}", request.method, request.url, reason),
      request.url);
}

bool closed_by_peer(const beast::error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message ||
         ec == asio::error::eof || ec == asio::error::connection_reset ||
         ec == asio::error::connection_aborted || ec == asio::error::broken_pipe ||
         ec == asio::ssl::error::stream_truncated;
}

}  // namespace

struct PersistentConnection::Impl {
  ConnectionOptions options;
  asio::io_context io;
  // Members rather than coroutine locals: a cancelled timer's handler may run
  // after the coroutine that started it has ended, within the same run().
  tcp::resolver resolver{io};
  asio::steady_timer resolve_timer{io};
  bool resolve_timed_out = false;
  std::optional<asio::ssl::context> tls_context;
  std::unique_ptr<beast::tcp_stream> plain;
  std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure;
  std::string origin;  // scheme, host and port of the open connection
  beast::flat_buffer buffer;
  int opened = 0;

  explicit Impl(ConnectionOptions o) : options(std::move(o)) {}

  bool is_open() const { return plain != nullptr || secure != nullptr; }
  beast::tcp_stream& lowest() { return secure ? beast::get_lowest_layer(*secure) : *plain; }

  void drop() {
    if (is_open()) {
      beast::error_code ignored;
      lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
      lowest().socket().close(ignored);
    }
    secure.reset();
    plain.reset();
    buffer.clear();
    origin.clear();
  }

  // An idle connection the peer has closed (or sent something unasked on)
  // is not reused: the request would go out on a dead socket.
  bool reusable(const std::string& wanted_origin) {
    if (!is_open() || origin != wanted_origin || buffer.size() != 0) return false;
    auto& socket = lowest().socket();
    beast::error_code ec;
    socket.non_blocking(true, ec);
    if (ec) return false;
    char byte = 0;
    socket.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, ec);
    beast::error_code ignored;
    socket.non_blocking(false, ignored);
    return ec == asio::error::would_block;
  }
};

namespace {

using Impl = PersistentConnection::Impl;

[[noreturn]] void fail(const Exchange& request, std::string_view reason, FailureStage stage,
                       FailureKind kind) {
  throw ExchangeError(failure_text(request, reason), stage, kind);
}

asio::awaitable<void> open_connection(Impl& self, const Exchange& request, const Url& url) {
  const auto before = FailureStage::BeforeSend;
  std::optional<Proxy> proxy;
  try {
    proxy = proxy_for(url);
  } catch (const BridgeError& e) {
    fail(request, e.what(), before, FailureKind::Other);
  }
  const Hop hop = first_hop(url, proxy);
  // Names the proxy in the reasons below, which are about reaching it.
  const std::string via = proxy ? fmt::format(" (proxy {})", proxy->shown) : std::string();
  self.resolve_timed_out = false;
  self.resolve_timer.expires_after(self.options.connect_timeout);
  self.resolve_timer.async_wait([&self](const beast::error_code& ec) {
    if (ec) return;
    self.resolve_timed_out = true;
    self.resolver.cancel();
  });
  beast::error_code ec;
  const auto endpoints = co_await self.resolver.async_resolve(
      hop.host, hop.port, asio::redirect_error(asio::use_awaitable, ec));
  self.resolve_timer.cancel();
  if (self.resolve_timed_out)
    fail(request, "délai de connexion dépassé" + via, before, FailureKind::Timeout);
  if (ec) {
    fail(request, "nom d'hôte introuvable" + via + ": " + ec.message(), before,
         FailureKind::Connection);
  }

  auto stream = std::make_unique<beast::tcp_stream>(self.io);
  stream->expires_after(self.options.connect_timeout);  // connection and handshake together
  co_await stream->async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec == beast::error::timeout) {
    fail(request, "délai de connexion dépassé" + via, before, FailureKind::Timeout);
  }
  if (ec) {
    fail(request, "connexion impossible" + via + ": " + ec.message(), before,
         FailureKind::Connection);
  }
  if (proxy) {
    try {
      co_await open_tunnel(*stream, *proxy, url);
    } catch (const ProxyError& e) {
      fail(request, e.what(), before, FailureKind::Other);
    } catch (const boost::system::system_error& e) {
      if (e.code() == beast::error::timeout) {
        fail(request, "délai de connexion dépassé" + via, before, FailureKind::Timeout);
      }
      fail(request, "tunnel interrompu" + via + ": " + e.code().message(), before,
           FailureKind::Connection);
    }
  }
  ++self.opened;
  if (!url.secure()) {
    self.plain = std::move(stream);
    co_return;
  }
  if (!self.tls_context) self.tls_context.emplace(make_client_tls_context(self.options.tls));
  auto tls =
      std::make_unique<beast::ssl_stream<beast::tcp_stream>>(std::move(*stream), *self.tls_context);
  prepare_tls_stream(*tls, url.host);
  co_await tls->async_handshake(asio::ssl::stream_base::client,
                                asio::redirect_error(asio::use_awaitable, ec));
  if (ec == beast::error::timeout) {
    fail(request, "délai de connexion dépassé (TLS)", before, FailureKind::Timeout);
  }
  if (ec) {
    const long verify = SSL_get_verify_result(tls->native_handle());
    const std::string reason =
        verify != X509_V_OK
            ? fmt::format("certificat du serveur refusé: {}", X509_verify_cert_error_string(verify))
            : "échec de la négociation TLS: " + ec.message();
    fail(request, reason, before, FailureKind::Other);
  }
  self.secure = std::move(tls);
}

template <typename Stream>
asio::awaitable<HttpResponse> send_and_read(Impl& self, Stream& stream, const Exchange& request,
                                            const Url& url) {
  const auto after = FailureStage::AfterSend;
  http::request<http::string_body> req{http::string_to_verb(request.method), url.target, 11};
  req.set(http::field::host, url.host_header());
  req.set(http::field::user_agent, "telvara-bridge");
  for (const auto& [name, value] : request.headers) req.set(name, value);
  req.keep_alive(true);
  req.body() = request.body;
  req.prepare_payload();

  self.lowest().expires_after(request.read_timeout);
  beast::error_code ec;
  co_await http::async_write(stream, req, asio::redirect_error(asio::use_awaitable, ec));
  if (ec == beast::error::timeout) fail(request, "délai dépassé", after, FailureKind::Timeout);
  if (ec) fail(request, "envoi interrompu: " + ec.message(), after, FailureKind::Connection);

  AnswerParser parser;
  parser.body_limit(kBodyLimit);
  ec = co_await read_answer(stream, self.buffer, parser);
  if (ec == beast::error::timeout) fail(request, "délai dépassé", after, FailureKind::Timeout);
  if (ec && closed_by_peer(ec)) {
    fail(request, "connexion fermée par le serveur avant la fin de la réponse", after,
         FailureKind::Connection);
  }
  if (ec) fail(request, "réponse illisible: " + ec.message(), after, FailureKind::Other);
  self.lowest().expires_never();
  const bool keep_alive = parser.get().keep_alive();
  HttpResponse response;
  try {
    response = take_answer(parser);
  } catch (const BridgeError& e) {
    fail(request, std::string("réponse illisible: ") + e.what(), after, FailureKind::Other);
  }
  if (!keep_alive) self.drop();
  co_return response;
}

asio::awaitable<HttpResponse> run_exchange(Impl& self, Exchange request) {
  Url url;
  try {
    url = parse_url(request.url);
  } catch (const BridgeError& e) {
    throw ExchangeError(e.what(), FailureStage::BeforeSend, FailureKind::Other);
  }
  if (http::string_to_verb(request.method) == http::verb::unknown) {
    fail(request, "méthode inconnue", FailureStage::BeforeSend, FailureKind::Other);
  }
  const std::string origin = url.scheme + "://" + url.host + ":" + url.port;
  if (!self.reusable(origin)) {
    self.drop();
    co_await open_connection(self, request, url);
    self.origin = origin;
  }
  try {
    if (self.secure) co_return co_await send_and_read(self, *self.secure, request, url);
    co_return co_await send_and_read(self, *self.plain, request, url);
  } catch (...) {
    self.drop();  // whatever is left on this socket cannot be trusted
    throw;
  }
}

}  // namespace

PersistentConnection::PersistentConnection(ConnectionOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

PersistentConnection::~PersistentConnection() { impl_->drop(); }

HttpResponse PersistentConnection::exchange(const std::string& method, const std::string& url,
                                            const HeaderList& headers, const std::string& body) {
  return exchange(method, url, headers, body, impl_->options.read_timeout);
}

HttpResponse PersistentConnection::exchange(const std::string& method, const std::string& url,
                                            const HeaderList& headers, const std::string& body,
                                            std::chrono::milliseconds read_timeout) {
  Impl& self = *impl_;
  self.io.restart();
  auto result = asio::co_spawn(
      self.io, run_exchange(self, Exchange{method, url, headers, body, read_timeout}),
      asio::use_future);
  self.io.run();
  try {
    return result.get();
  } catch (const ExchangeError&) {
    throw;
  } catch (const std::exception& e) {
    self.drop();
    throw ExchangeError(failure_text(Exchange{method, url, {}, {}, read_timeout}, e.what()),
                        FailureStage::BeforeSend, FailureKind::Other);
  }
}

int PersistentConnection::connections_opened() const { return impl_->opened; }

void PersistentConnection::close() { impl_->drop(); }

}  // namespace bridge::net
