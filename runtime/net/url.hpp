#pragma once

#include <string>
#include <string_view>

namespace bridge::net {

// The parts of an absolute ws/wss/http/https URL that a connection needs.
struct Url {
  std::string scheme;  // lower-cased
  std::string host;    // without IPv6 brackets
  std::string port;    // explicit or the scheme's default
  std::string target;  // path and query, "/" when empty

  bool secure() const { return scheme == "https" || scheme == "wss"; }
  // Host header value: host, plus the port when it is not the default one.
  std::string host_header() const;
};

// Throws BridgeError (French text, without the query) for anything else
// than scheme://host[:port][/target].
Url parse_url(std::string_view url);

// `text` with the query of `url` removed wherever the URL (or its target) is
// repeated, so that an error text quoting the URL carries no credentials.
std::string without_query(std::string text, std::string_view url);

}  // namespace bridge::net
