#include "runtime/net/http_client.hpp"

#include "runtime/net/http_answer.hpp"
#include "runtime/net/proxy_tunnel.hpp"
#include "runtime/net/tls.hpp"
#include "runtime/net/url.hpp"

#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

namespace bridge::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::uint64_t kBodyLimit = std::uint64_t{1} << 30U;  // no practical limit

template <typename Stream>
asio::awaitable<HttpResponse> exchange(Stream& stream, const Url& url, const HttpRequest& request) {
  http::request<http::string_body> req{http::string_to_verb(request.method), url.target, 11};
  req.set(http::field::host, url.host_header());
  req.set(http::field::user_agent, "telvara-bridge");
  if (!request.content_type.empty()) req.set(http::field::content_type, request.content_type);
  if (!request.accept.empty()) req.set(http::field::accept, request.accept);
  req.body() = request.body;
  req.prepare_payload();
  co_await http::async_write(stream, req, asio::use_awaitable);

  beast::flat_buffer buffer;
  AnswerParser parser;
  parser.body_limit(kBodyLimit);
  const boost::system::error_code ec = co_await read_answer(stream, buffer, parser);
  if (ec) throw boost::system::system_error(ec);
  HttpResponse response;
  try {
    response = take_answer(parser);
  } catch (const BridgeError& e) {
    throw HttpError(failure_text(request, e.what()));
  }
  co_return response;
}

asio::awaitable<HttpResponse> run(const HttpRequest& request) {
  const Url url = parse_url(request.url);
  const auto proxy = proxy_for(url);
  const Hop hop = first_hop(url, proxy);
  auto executor = co_await asio::this_coro::executor;
  tcp::resolver resolver(executor);
  beast::tcp_stream tcp_stream(executor);
  // One deadline for the whole exchange, as the callers' timeouts mean it.
  tcp_stream.expires_after(request.timeout);
  beast::error_code ec;
  const auto endpoints = co_await resolver.async_resolve(
      hop.host, hop.port, asio::redirect_error(asio::use_awaitable, ec));
  if (!ec) {
    co_await tcp_stream.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  }
  if (ec && proxy && ec != beast::error::timeout) {
    throw HttpError(
        failure_text(request, fmt::format("proxy {} injoignable: {}", proxy->shown, ec.message())));
  }
  if (ec) throw boost::system::system_error(ec);
  if (proxy) co_await open_tunnel(tcp_stream, *proxy, url);
  if (!url.secure()) {
    auto response = co_await exchange(tcp_stream, url, request);
    beast::error_code ignored;
    tcp_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    co_return response;
  }
  auto ctx = make_client_tls_context(request.tls);
  beast::ssl_stream<beast::tcp_stream> tls_stream(std::move(tcp_stream), ctx);
  prepare_tls_stream(tls_stream, url.host);
  co_await tls_stream.async_handshake(asio::ssl::stream_base::client, asio::use_awaitable);
  auto response = co_await exchange(tls_stream, url, request);
  beast::error_code ignored;
  beast::get_lowest_layer(tls_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
  co_return response;
}

}  // namespace

asio::awaitable<HttpResponse> fetch(HttpRequest request) {
  try {
    co_return co_await run(request);
  } catch (const HttpError&) {
    throw;
  } catch (const BridgeError& e) {
    throw HttpError(e.what());
  } catch (const boost::system::system_error& e) {
    const bool timed_out = e.code() == beast::error::timeout;
    throw HttpError(failure_text(request, timed_out ? "délai dépassé" : e.code().message()));
  } catch (const std::exception& e) {
    throw HttpError(failure_text(request, e.what()));
  }
}

HttpResponse fetch_sync(HttpRequest request) {
  asio::io_context io;
  auto result = asio::co_spawn(io, fetch(std::move(request)), asio::use_future);
  io.run();
  return result.get();
}

}  // namespace bridge::net
