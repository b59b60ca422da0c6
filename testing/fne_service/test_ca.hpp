#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace bridge::fnesim {

struct ServerCertificate {
  std::filesystem::path certificate;  // PEM, signed by the test CA
  std::filesystem::path private_key;  // PEM
};

// A certificate authority of its own (files in `folder`, created when
// missing), valid for a day, and the server
// certificates it signs. Test equipment only.
class TestCertificateAuthority {
 public:
  // Writes the CA certificate (ca.pem) into `folder`.
  explicit TestCertificateAuthority(std::filesystem::path folder);
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // The file a client trusts.
  const std::filesystem::path& ca_file() const { return ca_file_; }
  // A server certificate for `subject_alt_names` (OpenSSL form, e.g.
  // "IP:127.0.0.1,DNS:localhost"), written as <name>.pem and <name>.key.pem.
  ServerCertificate issue(const std::string& name, const std::string& subject_alt_names) const;

 private:
  struct Keys;
  std::filesystem::path folder_;
  std::filesystem::path ca_file_;
  std::unique_ptr<Keys> keys_;
};

}  // namespace bridge::fnesim
