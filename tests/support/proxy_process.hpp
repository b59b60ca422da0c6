#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bridge::test {

// Debian's tinyproxy, started for one test on a loopback port of its own and
// stopped with it. Throws when the program is missing (scripts/setup-deps
// installs it) or does not start.
class ProxyProcess {
 public:
  struct Options {
    std::optional<std::pair<std::string, std::string>> basic_auth;  // user, password
    std::vector<int> connect_ports;  // ports CONNECT may reach; empty: every port
  };

  ProxyProcess(const std::filesystem::path& folder, Options options);
  ~ProxyProcess();
  ProxyProcess(const ProxyProcess&) = delete;
  ProxyProcess& operator=(const ProxyProcess&) = delete;

  int port() const { return port_; }
  // http://127.0.0.1:<port>, or with "user:password@" when given.
  std::string url(const std::string& credentials = "") const;
  // tinyproxy's own log: each CONNECT it served or refused is there.
  std::string log() const;

 private:
  std::filesystem::path log_path_;
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace bridge::test
