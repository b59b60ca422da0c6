// Which proxy a connection takes: the proxy URL's forms, the order of the
// settings, and NO_PROXY.

#include "runtime/net/proxy.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bridge::net {
namespace {

using test::ScopedEnv;

TEST(ProxyUrl, Forms) {
  struct Case {
    const char* text;
    const char* host;
    const char* port;
    const char* authorization;
    const char* shown;
  };
  const Case cases[] = {
      {"http://proxy.corp:3128", "proxy.corp", "3128", "", "http://proxy.corp:3128"},
      {"http://proxy.corp:3128/", "proxy.corp", "3128", "", "http://proxy.corp:3128"},
      {"proxy.corp:8080", "proxy.corp", "8080", "", "http://proxy.corp:8080"},
      {"HTTP://proxy.corp", "proxy.corp", "80", "", "http://proxy.corp:80"},
      {"  http://10.0.0.1:3128  ", "10.0.0.1", "3128", "", "http://10.0.0.1:3128"},
      {"http://[::1]:3128", "::1", "3128", "", "http://[::1]:3128"},
      // "Aladdin:open sesame", the classic Basic example.
      {"http://Aladdin:open%20sesame@proxy:3128", "proxy", "3128",
       "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "http://proxy:3128"},
      // An "@" inside the password, encoded; the last "@" ends the credentials.
      {"http://u:p%40ss@proxy:1", "proxy", "1", "Basic dTpwQHNz", "http://proxy:1"},
      {"http://user@proxy:3128", "proxy", "3128", "Basic dXNlcjo=", "http://proxy:3128"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Proxy proxy = parse_proxy_url(c.text, "proxy_url");
    EXPECT_EQ(proxy.host, c.host);
    EXPECT_EQ(proxy.port, c.port);
    EXPECT_EQ(proxy.authorization, c.authorization);
    EXPECT_EQ(proxy.shown, c.shown);
    EXPECT_EQ(proxy.source, "proxy_url");
  }
}

TEST(ProxyUrl, RefusedWithAFrenchReasonAndNoCredentials) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"https://u:motdepasse-secret@proxy:3128", "seuls les proxys http://"},
      {"socks5://u:motdepasse-secret@proxy:1080", "seuls les proxys http://"},
      {"http://u:motdepasse-secret@:3128", "hôte manquant"},
      {"http://u:motdepasse-secret@proxy:abc", "port illisible"},
      {"http://u:motdepasse-secret@proxy:70000", "port illisible"},
      {"http://u:motdepasse-secret@proxy:3128/chemin", "sans chemin"},
      {"http://u:motdepasse-secret%4@proxy:3128", "séquence % invalide"},
      {"http://u:motdepasse-secret@[::1:3128", "IPv6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse_proxy_url(c.text, "HTTPS_PROXY");
      ADD_FAILURE() << "accepted";
    } catch (const BridgeError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("HTTPS_PROXY invalide (", 0), 0U) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
      EXPECT_EQ(text.find("motdepasse"), std::string::npos) << text;
    }
  }
}

Url target(const char* url) { return parse_url(url); }

TEST(NoProxy, Entries) {
  struct Case {
    const char* no_proxy;
    const char* url;
    bool bypass;
  };
  const Case cases[] = {
      {"*", "wss://vps.telvara.example", true},
      {"telvara.example", "wss://vps.telvara.example", true},
      {"telvara.example", "wss://telvara.example", true},
      {".telvara.example", "wss://vps.telvara.example", true},
      {"*.telvara.example", "wss://vps.telvara.example", true},
      {"TELVARA.example", "wss://VPS.telvara.example.", true},
      {"telvara.example", "wss://nottelvara.example", false},
      {"vps.telvara.example", "wss://telvara.example", false},
      {"intranet, telvara.example", "wss://vps.telvara.example", true},
      {"intranet telvara.example", "wss://vps.telvara.example", true},
      {"telvara.example:443", "wss://vps.telvara.example", true},
      {"telvara.example:8443", "wss://vps.telvara.example", false},
      {"10.1.2.3", "https://10.1.2.3/pulse", true},
      {"10.1.2.3", "https://10.1.2.4/pulse", false},
      {"10.0.0.0/8", "https://10.200.3.4/pulse", true},
      {"10.0.0.0/8", "https://11.0.0.1/pulse", false},
      {"10.0.0.0/8", "https://ten.example/pulse", false},
      {"::1", "wss://[::1]:9000", true},
      {"[::1]:9000", "wss://[::1]:9000", true},
      {"[::1]:9001", "wss://[::1]:9000", false},
      {"fd00::/8", "wss://[fd12::5]", true},
      {"", "wss://vps.telvara.example", false},
      {" , ", "wss://vps.telvara.example", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.no_proxy) + " / " + c.url);
    EXPECT_EQ(bypasses_proxy(c.no_proxy, target(c.url)), c.bypass);
  }
}

// Every proxy variable cleared for the test, then set as each case needs.
class ProxyChoice : public ::testing::Test {
 protected:
  ProxyChoice() {
    for (const char* name :
         {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"}) {
      env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
  }
  ~ProxyChoice() override { set_proxy_url(""); }

  static std::string chosen(const char* url) {
    const auto proxy = proxy_for(target(url));
    return proxy ? proxy->shown + " " + proxy->source : "direct";
  }

  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

TEST_F(ProxyChoice, SettingThenEnvironmentInOrder) {
  EXPECT_EQ(chosen("wss://vps.example"), "direct");
  ScopedEnv http_lower("http_proxy", "http://d:4");
  EXPECT_EQ(chosen("wss://vps.example"), "http://d:4 http_proxy");
  ScopedEnv http("HTTP_PROXY", "http://c:3");
  EXPECT_EQ(chosen("wss://vps.example"), "http://c:3 HTTP_PROXY");
  ScopedEnv https_lower("https_proxy", "http://b:2");
  EXPECT_EQ(chosen("wss://vps.example"), "http://b:2 https_proxy");
  ScopedEnv https("HTTPS_PROXY", "http://a:1");
  EXPECT_EQ(chosen("https://vps.example/api"), "http://a:1 HTTPS_PROXY");
  set_proxy_url("http://cfg:8080");
  EXPECT_EQ(chosen("wss://vps.example"), "http://cfg:8080 proxy_url");
  // Blank values count as unset.
  set_proxy_url("  ");
  EXPECT_EQ(chosen("wss://vps.example"), "http://a:1 HTTPS_PROXY");
}

TEST_F(ProxyChoice, PlainTargetsAndNoProxyGoDirect) {
  set_proxy_url("http://cfg:8080");
  EXPECT_EQ(chosen("ws://127.0.0.1:8765"), "direct");
  EXPECT_EQ(chosen("http://192.168.1.20/pulse"), "direct");
  ScopedEnv no_proxy("no_proxy", "vps.example");
  EXPECT_EQ(chosen("wss://vps.example"), "direct");
  EXPECT_EQ(chosen("wss://other.example"), "http://cfg:8080 proxy_url");
  // NO_PROXY, when set, wins over no_proxy.
  ScopedEnv upper("NO_PROXY", "other.example");
  EXPECT_EQ(chosen("wss://vps.example"), "http://cfg:8080 proxy_url");
  EXPECT_EQ(chosen("wss://other.example"), "direct");
}

TEST_F(ProxyChoice, UnusableSettingIsReportedAtUse) {
  set_proxy_url("socks5://proxy:1080");
  EXPECT_THROW(proxy_for(target("wss://vps.example")), BridgeError);
  EXPECT_EQ(chosen("ws://vps.example"), "direct");  // plain targets never look
}

}  // namespace
}  // namespace bridge::net
