/*
 * Splits connection URLs into their fields and checks that a query string, where credentials
 * travel, does not leak into messages. The first test compares each parsed field and the rebuilt
 * host header with expected text. The others put SECRET in the query and look for it in parse
 * errors and in text passed through without_query.
 */
#include "runtime/net/url.hpp"
#include "runtime/core/values.hpp"

#include <gtest/gtest.h>

namespace bridge::net {
namespace {

TEST(UrlTest, ParsesTheConnectionTargets) {
  struct Case {
    std::string url, scheme, host, port, target, host_header;
  };
  // The scheme is lower-cased and a missing port filled in. 443 is left out of the host header
  // even when written, while 8080 stays. IPv6 brackets leave host but return in the header, and
  // "?a=b" without a path becomes "/?a=b".
  const Case cases[] = {
      {"wss://bridge.example.com", "wss", "bridge.example.com", "443", "/", "bridge.example.com"},
      {"WS://127.0.0.1:8080/api/v1/bridge/connect?company_id=1&api_key=k", "ws", "127.0.0.1",
       "8080", "/api/v1/bridge/connect?company_id=1&api_key=k", "127.0.0.1:8080"},
      {"https://h:443/x", "https", "h", "443", "/x", "h"},
      {"http://[::1]:81?a=b", "http", "::1", "81", "/?a=b", "[::1]:81"},
  };
  for (const auto& c : cases) {
    const Url url = parse_url(c.url);
    EXPECT_EQ(url.scheme, c.scheme) << c.url;
    EXPECT_EQ(url.host, c.host) << c.url;
    EXPECT_EQ(url.port, c.port) << c.url;
    EXPECT_EQ(url.target, c.target) << c.url;
    EXPECT_EQ(url.host_header(), c.host_header) << c.url;
  }
}

TEST(UrlTest, InvalidUrlErrorsCarryNoQuery) {
  // In turn: no scheme, an unsupported scheme, an empty host and a port with a letter in it.
  for (const char* bad : {"bridge.example.com/x?api_key=SECRET", "ftp://h/?api_key=SECRET",
                          "ws://:80/?api_key=SECRET", "ws://h:8x/?api_key=SECRET"}) {
    try {
      parse_url(bad);
      ADD_FAILURE() << bad;
    } catch (const BridgeError& e) {
      EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << e.what();
    }
  }
}

TEST(UrlTest, WithoutQueryRemovesTheCredentialsWhereverTheUrlIsRepeated) {
  const std::string url = "wss://h/api/v1/bridge/connect?company_id=1&api_key=SECRET";
  EXPECT_EQ(without_query("échec de " + url + " (HTTP 500)", url),
            "échec de wss://h/api/v1/bridge/connect (HTTP 500)");
  // The path and query are removed even where the scheme and host are not repeated, as in a
  // request line.
  EXPECT_EQ(without_query("GET /api/v1/bridge/connect?company_id=1&api_key=SECRET", url),
            "GET /api/v1/bridge/connect");
  EXPECT_EQ(without_query("rien à retirer", url), "rien à retirer");
}

}  // namespace
}  // namespace bridge::net
