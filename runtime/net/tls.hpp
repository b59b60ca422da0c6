#pragma once

#include "runtime/net/tls_options.hpp"

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

#include <string>

namespace bridge::net {

// A client context that verifies the peer against the system store plus the
// optional extra CA file. Throws BridgeError when that file cannot be loaded.
boost::asio::ssl::context make_client_tls_context(const TlsOptions& options);

// Sets SNI (for names, not IP literals) and the host-name or IP check on a
// connection about to shake hands with `host`.
void set_sni_and_host_check(SSL* ssl, const std::string& host);

// Any TLS stream with native_handle() (asio::ssl::stream, beast::ssl_stream).
template <typename TlsStream>
void prepare_tls_stream(TlsStream& stream, const std::string& host) {
  set_sni_and_host_check(stream.native_handle(), host);
}

}  // namespace bridge::net
