#pragma once

// The loopback HTTP stub over TLS, with a self-signed certificate for
// 127.0.0.1.

#include "tests/runtime/session/test_certificate.hpp"
#include "tests/support/http_stub.hpp"

#include <boost/asio/ssl.hpp>

#include <filesystem>
#include <memory>

namespace bridge::test {

struct TlsTransport {
  static constexpr std::string_view kScheme = "https";

  // The certificate is written into `folder`.
  explicit TlsTransport(const std::filesystem::path& folder);

  template <typename Exchange>
  void serve(boost::asio::ip::tcp::socket socket, Exchange&& exchange) {
    boost::beast::error_code ec;
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(std::move(socket), *tls);
    stream.handshake(boost::asio::ssl::stream_base::server, ec);
    if (ec) return;
    exchange(stream);
    stream.shutdown(ec);
  }

  CertificateFiles files;
  std::unique_ptr<boost::asio::ssl::context> tls;
};

class HttpsStub : public BasicHttpStub<TlsTransport> {
 public:
  explicit HttpsStub(const std::filesystem::path& folder) : BasicHttpStub(TlsTransport(folder)) {}

  // The certificate to trust.
  const std::filesystem::path& ca_file() const { return transport().files.certificate; }
};

}  // namespace bridge::test
