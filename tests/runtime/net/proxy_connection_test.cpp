// The platform session, its key registration and the keep-alive HTTPS client
// through a real HTTP proxy (tinyproxy): tunnels that open, and proxies that
// refuse with 407 or 403.

#include "runtime/net/http_connection.hpp"
#include "runtime/net/proxy.hpp"
#include "tests/runtime/session/session_fixture.hpp"
#include "tests/runtime/session/test_certificate.hpp"
#include "tests/support/proxy_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using sim::PlatformSim;

constexpr const char* kProxyUser = "bridge";
// Also searched for in the captured log, so it has to be a text that no ordinary log line
// contains.
constexpr const char* kProxyPassword = "mdp-proxy-7rk2";

class ProxyConnectionTest : public ::testing::Test {
 protected:
  // The platform's certificate names localhost only: a check against the
  // proxy's 127.0.0.1 would fail.
  ProxyConnectionTest() : cert_(write_self_signed_certificate(dir_.path(), "DNS:localhost")) {
    // Both spellings of each variable are cleared, so the outcome depends on what a test sets and
    // not on the machine it runs on.
    for (const char* name :
         {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "NO_PROXY", "no_proxy"}) {
      env_.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    }
    sim::SimOptions options;
    options.company_id = kCompany;
    options.api_key = kKey;
    options.key_accepted = false;  // the key registration goes through the proxy too
    options.tls = sim::SimTls{cert_.certificate, cert_.private_key};
    sim_ = std::make_unique<PlatformSim>(options);
  }
  // The proxy URL is global state; left in place it would take precedence over the environment in
  // the next test.
  ~ProxyConnectionTest() override { net::set_proxy_url(""); }

  std::string platform_url(const char* host = "localhost") const {
    return std::string("wss://") + host + ":" + std::to_string(sim_->port());
  }
  // Host and port in the form the proxy logs after CONNECT and repeats in its refusals.
  std::string authority() const { return "localhost:" + std::to_string(sim_->port()); }

  // The session's verdict once it has given up on one attempt.
  void expect_refused(const std::string& verdict) {
    RunningBridge bridge(platform_url(), kCompany, {}, fast_timing(), cert_.certificate);
    // The reconnection notice follows the failure, so by then the attempt is over and the checks
    // below look at a finished state.
    ASSERT_TRUE(PlatformSim::wait_until([&] {
      return capture_.contains("Reconnexion dans 5 secondes...");
    })) << capture_.text();
    EXPECT_TRUE(capture_.contains("❌ Erreur connexion WebSocket: " + verdict)) << capture_.text();
    // Neither the session nor the key registration may have reached the platform: the attempt has
    // to end at the proxy.
    EXPECT_EQ(sim_->connections(), 0);
    EXPECT_TRUE(sim_->registrations().empty());
    EXPECT_FALSE(capture_.contains(kProxyPassword)) << capture_.text();
    EXPECT_FALSE(capture_.contains(kKey)) << capture_.text();
  }

  // Must stay ahead of cert_: members are initialised in declaration order, and the certificate is
  // written into this directory.
  TempDir dir_;
  CertificateFiles cert_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::unique_ptr<PlatformSim> sim_;
  log::Capture capture_;
};

TEST_F(ProxyConnectionTest, SessionAndRegistrationGoThroughTheTunnel) {
  ProxyProcess proxy(dir_ / "proxy", {});
  ScopedEnv https_proxy("HTTPS_PROXY", proxy.url());
  RunningBridge bridge(platform_url(), kCompany, {}, fast_timing(), cert_.certificate);
  // An open session comes last in the sequence, after the refusal and the registration, so the log
  // read below already covers all the tunnels.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 1; }))
      << capture_.text();
  EXPECT_EQ(sim_->registrations().size(), 1U);
  EXPECT_TRUE(capture_.contains("🔄 Connexion par le proxy " + proxy.url() + " (HTTPS_PROXY)"))
      << capture_.text();
  // Refused once, registered, accepted: three tunnels, all to the platform's name.
  const std::string log = proxy.log();
  std::size_t tunnels = 0;
  // Each search resumes one character after the previous hit, so every CONNECT to the platform is
  // counted once.
  for (auto pos = log.find("CONNECT " + authority()); pos != std::string::npos;
       pos = log.find("CONNECT " + authority(), pos + 1)) {
    ++tunnels;
  }
  EXPECT_EQ(tunnels, 3U) << log;
  EXPECT_FALSE(capture_.contains(kKey));
}

TEST_F(ProxyConnectionTest, CredentialsInProxyUrlAreSentAndNeverLogged) {
  // The first element holds the credentials the proxy demands, the second the ports it allows
  // tunnels to; left empty, it does not restrict them.
  ProxyProcess proxy(dir_ / "proxy", {{{kProxyUser, kProxyPassword}}, {}});
  net::set_proxy_url(proxy.url(std::string(kProxyUser) + ":" + kProxyPassword));
  // proxy_url wins over the environment, here a proxy nobody runs.
  ScopedEnv https_proxy("HTTPS_PROXY", "http://127.0.0.1:1");
  RunningBridge bridge(platform_url(), kCompany, {}, fast_timing(), cert_.certificate);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 1; }))
      << capture_.text();
  // The logged address comes from url() without arguments, so it has no credentials, and the
  // suffix tells which setting supplied the proxy.
  EXPECT_TRUE(capture_.contains("🔄 Connexion par le proxy " + proxy.url() + " (proxy_url)"))
      << capture_.text();
  EXPECT_FALSE(capture_.contains(kProxyPassword)) << capture_.text();
  // The user name alone is too common a word to search for; followed by a colon it would reveal
  // the credentials part of a URL.
  EXPECT_FALSE(capture_.contains(kProxyUser + std::string(":"))) << capture_.text();
}

TEST_F(ProxyConnectionTest, ProxyWantingCredentialsRefusesWith407) {
  ProxyProcess proxy(dir_ / "proxy", {{{kProxyUser, kProxyPassword}}, {}});
  // No credentials in the URL, although the proxy demands them.
  net::set_proxy_url(proxy.url());
  expect_refused("Le proxy " + proxy.url() +
                 " exige une authentification (HTTP 407 Proxy Authentication Required): indiquez "
                 "l'utilisateur et le mot de passe dans proxy_url");
}

TEST_F(ProxyConnectionTest, WrongProxyPasswordIsRefused) {
  ProxyProcess proxy(dir_ / "proxy", {{{kProxyUser, kProxyPassword}}, {}});
  // The wrong password ends with the right one, so the check in expect_refused that the real
  // password is absent from the log also catches a leak of the wrong one.
  ScopedEnv https_proxy("https_proxy",
                        proxy.url(std::string(kProxyUser) + ":faux-" + kProxyPassword));
  // tinyproxy answers wrong credentials with 401, other proxies with 407.
  expect_refused("Le proxy " + proxy.url() + " refuse l'utilisateur ou le mot de passe (HTTP 40");
  // The expected text above stops at "HTTP 40" to fit either status, so the rest of the message is
  // checked here. It names the variable in the lower case it was set in.
  EXPECT_TRUE(capture_.contains("): vérifiez les identifiants de https_proxy")) << capture_.text();
}

TEST_F(ProxyConnectionTest, ProxyForbiddingTheDestinationRefusesWith403) {
  ProxyProcess proxy(dir_ / "proxy", {std::nullopt, {443}});  // the platform's port is not 443
  net::set_proxy_url(proxy.url());
  // This proxy asks for no credentials, so the refusal concerns the destination alone and the
  // message must name it.
  expect_refused("Le proxy " + proxy.url() + " interdit le tunnel vers " + authority() +
                 " (HTTP 403 Access violation)");
}

TEST_F(ProxyConnectionTest, NoProxyConnectsDirectly) {
  ScopedEnv https_proxy("HTTPS_PROXY", "http://127.0.0.1:1");  // nothing listens there
  // The second entry matches the platform's host. Since the configured proxy is dead, the session
  // can open only if this exclusion is honoured.
  ScopedEnv no_proxy("NO_PROXY", "intranet,localhost");
  RunningBridge bridge(platform_url(), kCompany, {}, fast_timing(), cert_.certificate);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 1; }))
      << capture_.text();
  EXPECT_FALSE(capture_.contains("Connexion par le proxy")) << capture_.text();
}

TEST_F(ProxyConnectionTest, KeepAliveClientThroughTheProxy) {
  ProxyProcess proxy(dir_ / "proxy", {{{kProxyUser, kProxyPassword}}, {}});
  const std::string url = "https://" + authority() + "/api/v1/bridge/register-key";
  const std::string body = R"({"company_id": 42, "api_key": ")" + kKey + R"("})";
  net::ConnectionOptions options;
  options.connect_timeout = 5s;
  options.read_timeout = 5s;
  // The platform's certificate is self-signed, so it has to be supplied as an extra authority for
  // the TLS check to succeed.
  options.tls.extra_ca_file = cert_.certificate;

  net::set_proxy_url(proxy.url(std::string(kProxyUser) + ":" + kProxyPassword));
  net::PersistentConnection connection(options);
  const auto answer =
      connection.exchange("POST", url, {{"Content-Type", "application/json"}}, body);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(sim_->registrations().size(), 1U);
  EXPECT_NE(proxy.log().find("CONNECT " + authority()), std::string::npos) << proxy.log();

  net::set_proxy_url(proxy.url());
  // A new connection has no tunnel open yet, so it must ask the proxy again, this time without
  // credentials.
  net::PersistentConnection refused(options);
  try {
    refused.exchange("POST", url, {}, body);
    ADD_FAILURE() << "the proxy let it through";
  } catch (const net::ExchangeError& e) {
    EXPECT_EQ(e.stage(), net::FailureStage::BeforeSend);  // safe to retry: nothing was sent
    EXPECT_NE(std::string(e.what()).find("exige une authentification (HTTP 407"), std::string::npos)
        << e.what();
  }
  // Unchanged from the first exchange: the refused one delivered nothing to the platform.
  EXPECT_EQ(sim_->registrations().size(), 1U);
}

// The certificate is checked against the platform's name, never the proxy's.
TEST_F(ProxyConnectionTest, CertificateNameIsThePlatformsNotTheProxys) {
  // The certificate names localhost only. Through a proxy addressed as
  // 127.0.0.1, wss://localhost is accepted; through a proxy addressed as
  // localhost, wss://127.0.0.1 is refused.
  ProxyProcess proxy(dir_ / "proxy", {});
  // Both parts use the same proxy and differ only in the name it is addressed by, so the
  // certificate check is the one thing that can change the outcome.
  const std::string port = std::to_string(proxy.port());
  {
    net::set_proxy_url("http://127.0.0.1:" + port);
    RunningBridge bridge(platform_url("localhost"), kCompany, {}, fast_timing(), cert_.certificate);
    ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 1; }))
        << capture_.text();
  }
  // The first bridge went out of scope above; waiting for its session to close lets the count
  // below serve as a fixed baseline.
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 0; }));
  const int accepted = sim_->connections();
  {
    net::set_proxy_url("http://localhost:" + port);
    RunningBridge bridge(platform_url("127.0.0.1"), kCompany, {}, fast_timing(), cert_.certificate);
    // The failure is reported as a lost connection with a TLS error, not as a refusal by the
    // proxy.
    ASSERT_TRUE(PlatformSim::wait_until([&] {
      return capture_.contains("Connexion perdue: ") &&
             capture_.contains("certificate verify failed");
    })) << capture_.text();
  }
  // The platform counts no new session, because the client gave up during the TLS handshake.
  EXPECT_EQ(sim_->connections(), accepted);
}

}  // namespace
}  // namespace bridge::test
