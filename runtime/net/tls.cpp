#include "runtime/net/tls.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>
#include <openssl/x509v3.h>
#include <boost/asio/ip/address.hpp>

namespace bridge::net {

boost::asio::ssl::context make_client_tls_context(const TlsOptions& options) {
  namespace ssl = boost::asio::ssl;
  ssl::context ctx(ssl::context::tls_client);
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                  ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  ctx.set_verify_mode(ssl::verify_peer);
  boost::system::error_code ec;
  ctx.set_default_verify_paths(ec);  // an empty system store still leaves the extra CA
  if (options.extra_ca_file) {
    ctx.load_verify_file(options.extra_ca_file->string(), ec);
    if (ec) {
      throw BridgeError(fmt::format("Certificat CA illisible ({}): {}",
                                    options.extra_ca_file->string(), ec.message()));
    }
  }
  return ctx;
}

// OpenSSL checks the name (or IP address) itself during the handshake, so a
// mismatch fails the handshake like an untrusted chain does.
void set_sni_and_host_check(SSL* ssl, const std::string& host) {
  boost::system::error_code ec;
  boost::asio::ip::make_address(host, ec);
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  if (!ec) {
    X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
    return;  // SNI carries names only
  }
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
  SSL_set_tlsext_host_name(ssl, host.c_str());
}

}  // namespace bridge::net
