#include "tests/shell/https_stub.hpp"

namespace bridge::test {

TlsTransport::TlsTransport(const std::filesystem::path& folder)
    : files(write_self_signed_certificate(folder)),
      tls(std::make_unique<boost::asio::ssl::context>(boost::asio::ssl::context::tls_server)) {
  tls->use_certificate_chain_file(files.certificate.string());
  tls->use_private_key_file(files.private_key.string(), boost::asio::ssl::context::pem);
}

}  // namespace bridge::test
