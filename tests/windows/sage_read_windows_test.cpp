// A Sage read on Windows: the handler's statement and parameters reach the
// SQL Server stand-in through Windows' ODBC (under Wine, its odbc32 hands the
// calls to the host's unixODBC), French text comes back as UTF-16 and leaves
// in a response frame. scripts/test-windows creates the demo database and
// names it in BRIDGE_WINDOWS_SAGE_DATABASE.

#include "routes/all_routes.hpp"
#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/platform/platform.hpp"
#include "runtime/sql/sql_access.hpp"
#include "tests/reads/dispatch_request.hpp"

#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

namespace bridge::test {
namespace {

ClientSettings demo_settings() {
  const auto database = platform::get_env("BRIDGE_WINDOWS_SAGE_DATABASE");
  if (!database) {
    ADD_FAILURE() << "BRIDGE_WINDOWS_SAGE_DATABASE manquant: lancez scripts/test-windows";
    return {};
  }
  ClientSettings settings;
  settings.sql_settings = {{"server", "localhost"}, {"database", *database}};
  return settings;
}

TEST(SageReadOnWindows, FrenchTextThroughOdbcAndBackInAResponse) {
  const ClientSettings settings = demo_settings();
  ASSERT_FALSE(settings.sql_settings.empty());
  const sql::SqlAccess db(settings);
  const std::string reference = "WIN" + std::to_string(platform::process_id() % 100000);
  const std::string label = "Crème brûlée « maison » — 12,50 €";
  db._exec_write("DELETE FROM F_ARTICLE WHERE AR_Ref = ?", {sql::SqlParam(reference)});
  // clang-format off
  db._exec_write(R"(
    INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_Type, AR_Nomencl, AR_UniteVen,
                           AR_PrixAch, AR_PrixVen, AR_PrixTTC, AR_SuiviStock, AR_PoidsNet,
                           AR_PoidsBrut, AR_CodeBarre, AR_Sommeil, AR_DateCreation)
    VALUES (?, ?, 'BOISSONS', 0, 0, 1, 900, 1250, 0, 1, 0.2, 0.2, '', 0, GETDATE()))",
                 {sql::SqlParam(reference), sql::SqlParam(label)});
  // clang-format on

  boost::asio::thread_pool workers(1);
  const Json envelope = dispatch(build_route_tables(), settings, "sage/article_info",
                                 {{"ar_ref", reference}}, workers);
  workers.join();
  db._exec_write("DELETE FROM F_ARTICLE WHERE AR_Ref = ?", {sql::SqlParam(reference)});

  ASSERT_EQ(envelope.value("success", false), true) << envelope.dump();
  ASSERT_FALSE(envelope["items"].empty()) << envelope.dump();
  const Json& row = envelope["items"][0];
  EXPECT_EQ(row["reference"], reference);
  EXPECT_EQ(row["libelle"], label);
  EXPECT_EQ(row["prix_vente"], "1250.000000") << "exact decimal as text";

  // The frame carries every non-ASCII character escaped and reads back whole.
  const std::string frame = dump_frame(envelope);
  EXPECT_NE(frame.find("Cr\\u00e8me br\\u00fbl\\u00e9e"), std::string::npos) << frame;
  EXPECT_NE(frame.find("\\u20ac"), std::string::npos) << frame;
  EXPECT_EQ(parse_bounded(frame)["items"][0]["libelle"], label);
}

TEST(SageReadOnWindows, DemoDataReadsWithAccents) {
  const ClientSettings settings = demo_settings();
  ASSERT_FALSE(settings.sql_settings.empty());
  boost::asio::thread_pool workers(1);
  const Json envelope = dispatch(build_route_tables(), settings, "sage/article_info",
                                 {{"ar_ref", "BOI001"}}, workers);
  workers.join();
  ASSERT_EQ(envelope.value("success", false), true) << envelope.dump();
  ASSERT_EQ(envelope["total"], 1);
  EXPECT_EQ(envelope["items"][0]["libelle"], "Eau minérale 1,5 L");
}

}  // namespace
}  // namespace bridge::test
