#pragma once

// The HTTP proxy of the outbound TLS connections (wss and https): the
// bridge's own setting (proxy_url), else the usual environment variables,
// with NO_PROXY respected. Plain ws and http targets (the demo, controllers
// on the local network) are always reached directly.

#include "runtime/core/values.hpp"
#include "runtime/net/url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace bridge::net {

struct Proxy {
  std::string host;           // without IPv6 brackets
  std::string port;           // explicit, else 80
  std::string authorization;  // Proxy-Authorization value ("Basic ..."), "" without credentials
  std::string shown;          // http://host:port: what messages name, never the credentials
  std::string source;         // "proxy_url" or the environment variable it came from
};

// The proxy refused the tunnel (`status` is its HTTP answer) or answered
// something else than HTTP (`status` 0). The text is the French verdict.
class ProxyError : public BridgeError {
 public:
  ProxyError(int status, const std::string& text) : BridgeError(text), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// http://[user[:password]@]host[:port][/]; a bare host[:port] is taken as
// http. User and password may be percent-encoded. Throws BridgeError naming
// `source`; the text never holds the credentials.
Proxy parse_proxy_url(std::string_view text, std::string_view source);

// The process's proxy_url setting; "" leaves the choice to the environment.
// An unusable value is reported by configured_proxy() and proxy_for().
void set_proxy_url(const std::string& url);

// The proxy setting in force for secure targets, before NO_PROXY: proxy_url,
// else HTTPS_PROXY, https_proxy, HTTP_PROXY, http_proxy (the first set).
// nullopt when none is set. Throws BridgeError for an unusable value.
std::optional<Proxy> configured_proxy();

// NO_PROXY semantics: comma- or space-separated entries; "*" matches every
// host; a name matches itself and its subdomains (a leading "." or "*." is
// ignored); an IP address or a CIDR block matches IP literals; an entry with
// ":port" matches that port only.
bool bypasses_proxy(std::string_view no_proxy, const Url& target);

// The proxy a connection to `target` goes through, or nullopt for a direct
// connection (plain target, no proxy configured, or NO_PROXY/no_proxy
// matching the target). Throws BridgeError for an unusable proxy setting.
std::optional<Proxy> proxy_for(const Url& target);

}  // namespace bridge::net
