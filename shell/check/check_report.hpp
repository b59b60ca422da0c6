#pragma once

// The verdict lines of `telvara-bridge-client --check`: one line per step,
// ✅ or ❌, a failed step followed by the hint that fits its failure.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace bridge::check {

class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  void pass(const std::string& text);
  void fail(const std::string& text, const std::string& hint = {});
  int failures() const { return failures_; }

 private:
  std::ostream& out_;
  int failures_ = 0;
};

// What the platform steps need from bridge_config.json.
struct PlatformTarget {
  std::string vps_url;
  std::string company_id;
  std::string api_key;
  std::optional<std::filesystem::path> ca_file;
};

// Proxy used, name resolved, TCP connection, proxy tunnel, TLS handshake
// (certificate subject and expiry date) and WebSocket upgrade, in that order,
// stopping at the first failure. One implementation per transport.
void check_platform(Report& report, const PlatformTarget& target);

// The hint for a refused WebSocket upgrade with this HTTP status.
std::string upgrade_hint(int status);

}  // namespace bridge::check
