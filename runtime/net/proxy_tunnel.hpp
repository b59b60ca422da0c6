#pragma once

// The CONNECT tunnel through an HTTP proxy. TLS then runs end to end with
// the target over the tunnel, so the certificate is checked against the
// target's name, never the proxy's.

#include "runtime/net/proxy.hpp"
#include "runtime/net/url.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include <string>

namespace bridge::net {

// Host and port of the first hop: the proxy when there is one, else the target.
struct Hop {
  std::string host;
  std::string port;
};
Hop first_hop(const Url& target, const std::optional<Proxy>& proxy);

// Asks the proxy that `stream` is connected to for a tunnel to `target`.
// Bounded by the stream's deadline, which the caller sets. Throws ProxyError
// when the proxy refuses or answers something else than HTTP, and
// system_error for a transport failure (beast::error::timeout once the
// deadline has passed). Returns the proxy's status line, for diagnostics.
boost::asio::awaitable<std::string> open_tunnel(boost::beast::tcp_stream& stream,
                                                const Proxy& proxy, const Url& target);

}  // namespace bridge::net
