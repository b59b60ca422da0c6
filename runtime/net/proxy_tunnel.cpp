#include "runtime/net/proxy_tunnel.hpp"

#include <fmt/format.h>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

namespace bridge::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A proxy's answer head is a few hundred bytes; a runaway one stays bounded.
constexpr std::uint32_t kHeaderLimit = 16U * 1024U;

std::string refusal_text(const Proxy& proxy, const std::string& authority, int status,
                         std::string_view reason) {
  const std::string answer =
      reason.empty() ? fmt::format("HTTP {}", status) : fmt::format("HTTP {} {}", status, reason);
  // Some proxies (tinyproxy) answer wrong credentials with 401 rather than 407.
  const bool authentication = status == 407 || status == 401;
  if (authentication && proxy.authorization.empty()) {
    return fmt::format(
        "Le proxy {} exige une authentification ({}): indiquez l'utilisateur et le mot de passe "
        "dans {} (http://utilisateur:motdepasse@hôte:port)",
        proxy.shown, answer, proxy.source);
  }
  if (authentication) {
    return fmt::format(
        "Le proxy {} refuse l'utilisateur ou le mot de passe ({}): vérifiez les identifiants "
        "de {}",
        proxy.shown, answer, proxy.source);
  }
  if (status == 403) {
    return fmt::format(
        "Le proxy {} interdit le tunnel vers {} ({}): demandez à l'administrateur du proxy "
        "d'autoriser cette destination et ce port",
        proxy.shown, authority, answer);
  }
  if (status == 502 || status == 503 || status == 504 || status == 500) {
    return fmt::format("Le proxy {} n'a pas pu joindre {} ({})", proxy.shown, authority, answer);
  }
  return fmt::format("Le proxy {} refuse le tunnel vers {} ({})", proxy.shown, authority, answer);
}

}  // namespace

Hop first_hop(const Url& target, const std::optional<Proxy>& proxy) {
  if (proxy) return Hop{proxy->host, proxy->port};
  return Hop{target.host, target.port};
}

asio::awaitable<std::string> open_tunnel(beast::tcp_stream& stream, const Proxy& proxy,
                                         const Url& target) {
  const std::string host =
      target.host.find(':') != std::string::npos ? "[" + target.host + "]" : target.host;
  const std::string authority = host + ":" + target.port;
  http::request<http::empty_body> request{http::verb::connect, authority, 11};
  request.set(http::field::host, authority);
  request.set(http::field::user_agent, "telvara-bridge");
  if (!proxy.authorization.empty()) {
    request.set(http::field::proxy_authorization, proxy.authorization);
  }
  co_await http::async_write(stream, request, asio::use_awaitable);

  beast::flat_buffer buffer;
  http::response_parser<http::empty_body> parser;
  parser.header_limit(kHeaderLimit);
  parser.skip(true);  // the answer to CONNECT has no body: the tunnel follows
  beast::error_code ec;
  co_await http::async_read_header(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
  const auto& http_errors = http::make_error_code(http::error::end_of_stream).category();
  if (ec && ec.category() == http_errors && ec != http::error::end_of_stream) {
    throw ProxyError(0, fmt::format("Le proxy {} a répondu autre chose que HTTP ({}): est-ce "
                                    "bien un proxy HTTP ?",
                                    proxy.shown, ec.message()));
  }
  if (ec) throw boost::system::system_error(ec);
  const auto& response = parser.get();
  const int status = static_cast<int>(response.result_int());
  if (status / 100 != 2) {
    throw ProxyError(status, refusal_text(proxy, authority, status, response.reason()));
  }
  // Anything beyond the head would be the target's bytes, read too early.
  if (buffer.size() != 0) {
    throw ProxyError(0, fmt::format("Le proxy {} a envoyé des données inattendues après "
                                    "l'ouverture du tunnel",
                                    proxy.shown));
  }
  co_return fmt::format("HTTP {} {}", status, std::string(response.reason()));
}

}  // namespace bridge::net
