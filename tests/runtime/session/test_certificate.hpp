#pragma once

#include <filesystem>

namespace bridge::test {

struct CertificateFiles {
  std::filesystem::path certificate;  // PEM, self-signed, also the CA to trust
  std::filesystem::path private_key;  // PEM
};

// A fresh self-signed certificate for IP 127.0.0.1 (and name localhost),
// valid for a day, written into `folder`. `names` narrows it, in OpenSSL's
// subjectAltName form ("DNS:localhost").
CertificateFiles write_self_signed_certificate(const std::filesystem::path& folder,
                                               const char* names = "IP:127.0.0.1,DNS:localhost");

}  // namespace bridge::test
