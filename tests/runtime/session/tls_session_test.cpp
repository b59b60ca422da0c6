// wss: the platform's certificate is verified, an extra CA file can vouch for it.

#include "tests/runtime/session/session_fixture.hpp"
#include "tests/runtime/session/test_certificate.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

using sim::PlatformSim;

class TlsSessionTest : public ::testing::Test {
 protected:
  TlsSessionTest() : cert_(write_self_signed_certificate(dir_.path())) {
    sim::SimOptions options;
    options.company_id = kCompany;
    options.api_key = kKey;
    options.key_accepted = false;  // the registration goes over https too
    options.tls = sim::SimTls{cert_.certificate, cert_.private_key};
    sim_ = std::make_unique<PlatformSim>(options);
  }

  TempDir dir_;
  CertificateFiles cert_;
  std::unique_ptr<PlatformSim> sim_;
  log::Capture capture_;
};

TEST_F(TlsSessionTest, UntrustedCertificateIsRefused) {
  RunningBridge bridge(sim_->url(), kCompany, {}, fast_timing());
  ASSERT_TRUE(
      PlatformSim::wait_until([&] { return capture_.contains("Reconnexion dans 5 secondes..."); }));
  EXPECT_TRUE(capture_.contains("certificate verify failed")) << capture_.text();
  EXPECT_EQ(sim_->connections(), 0);
  EXPECT_EQ(sim_->refusals(), 0);  // no request ever reached the platform
}

TEST_F(TlsSessionTest, ExtraCaFileMakesTheCertificateTrusted) {
  ASSERT_EQ(sim_->url().rfind("wss://127.0.0.1:", 0), 0U);
  RunningBridge bridge(sim_->url(), kCompany, {}, fast_timing(), cert_.certificate);
  ASSERT_TRUE(PlatformSim::wait_until([&] { return sim_->open_connections() == 1; }));
  // wss:// became https:// for the registration.
  EXPECT_EQ(sim_->registrations().size(), 1U);
  EXPECT_FALSE(capture_.contains(kKey));
}

}  // namespace
}  // namespace bridge::test
