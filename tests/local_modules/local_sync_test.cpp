#include "local_modules/local_sync.hpp"
#include "local_modules/local_sqlite.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "tests/local_modules/local_fixture.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace bridge::local {
namespace {

namespace fs = std::filesystem;
using test::LocalModulesTest;

class LocalSync : public LocalModulesTest {
 protected:
  fs::path transit_ = {};

  void SetUp() override {
    LocalModulesTest::SetUp();
    transit_ = create_db(tmp_ / "db" / "transit.db", "transit");
    write_bridge_config({{"sqlite_paths", {{"transit", transit_.string()}}}});
  }

  static Json post(const std::string& endpoint, Json payload) {
    return dispatch(endpoint, {{"_method", "POST"}, {"payload", std::move(payload)}});
  }
};

TEST_F(LocalSync, DossierIsStoredUnderNegativeIdsAndReplacedOnResend) {
  run(transit_, "INSERT INTO transit_dossiers (id, numero_dossier) VALUES (42, 'D-LOCAL-42');");
  const Json record = {{"id", 42},
                       {"client_id", 5},
                       {"numero_dossier", "D1"},
                       {"description", "Cacao"},
                       {"valeur_marchandise", 1500.5},
                       {"port_depart", "Abidjan"},
                       {"transporteur", "Maritime"},
                       {"date_echeance", nullptr}};
  const Json first = post("local/sync/transit/dossiers", Json::array({record}));
  EXPECT_EQ(first, (Json{{"success", true}, {"data", {{"success", true}, {"synced", 1}}}}));

  run(transit_, "UPDATE transit_dossiers SET notes = 'modifiée' WHERE id = -42;");
  Json changed = record;
  changed["statut"] = "livre";
  EXPECT_EQ(post("local/sync/transit/dossiers", Json::array({changed}))["data"]["synced"], 1);

  const Json rows = query(transit_, "SELECT * FROM transit_dossiers ORDER BY id");
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0]["id"], -42);
  EXPECT_EQ(rows[0]["numero_dossier"], "VPS-D1");
  EXPECT_EQ(rows[0]["client_id"], -5);
  EXPECT_EQ(rows[0]["description_marchandise"], "Cacao");
  EXPECT_EQ(rows[0]["statut"], "livre");
  EXPECT_EQ(rows[0]["date_arrivee_prevue"], nullptr);  // a null is stored as NULL
  EXPECT_EQ(rows[0]["date_creation"], "");             // absent: the default
  EXPECT_EQ(rows[0]["valeur_marchandise"], 1500.5);
  EXPECT_EQ(rows[0]["port_embarquement"], "Abidjan");
  EXPECT_EQ(rows[0]["mode_transport"], "Maritime");
  EXPECT_EQ(rows[0]["notes"], "locale");  // replaced row: unlisted column back to its default
  EXPECT_EQ(rows[1]["id"], 42);           // the application's own row is untouched
  EXPECT_EQ(rows[1]["numero_dossier"], "D-LOCAL-42");
}

TEST_F(LocalSync, ClashWithAnotherRowsUniqueValueFailsTheWholeBatch) {
  // The local container MSKU1 must not be deleted by a platform record that
  // reuses its number.
  run(transit_,
      "INSERT INTO transit_conteneurs (id, numero_conteneur, statut) VALUES (7, 'MSKU1', 'quai');");
  const Json payload = Json::array(
      {{{"id", 1}, {"numero_conteneur", "TGHU2"}}, {{"id", 2}, {"numero_conteneur", "MSKU1"}}});
  const Json result = post("local/sync/transit/conteneurs", payload)["data"];
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["synced"], 0);
  EXPECT_EQ(result["error"],
            "Enregistrement VPS d'id local -2 refusé: la valeur 'MSKU1' de la colonne "
            "numero_conteneur appartient déjà à la ligne locale 7 de transit_conteneurs");
  EXPECT_EQ(query(transit_, "SELECT id, numero_conteneur, statut FROM transit_conteneurs"),
            (Json::array({{{"id", 7}, {"numero_conteneur", "MSKU1"}, {"statut", "quai"}}})));

  // A record keeping its own unique value on resend is a plain replacement.
  const Json own = Json::array({{{"id", 3}, {"numero_conteneur", "CAIU3"}, {"statut", "a"}}});
  ASSERT_EQ(post("local/sync/transit/conteneurs", own)["data"]["synced"], 1);
  Json again = own;
  again[0]["statut"] = "b";
  ASSERT_EQ(post("local/sync/transit/conteneurs", again)["data"]["synced"], 1);
  EXPECT_EQ(query(transit_, "SELECT statut FROM transit_conteneurs WHERE id = -3"),
            (Json::array({{{"statut", "b"}}})));
}

TEST_F(LocalSync, PlatformRecordsSharingAUniqueValueReplaceEachOther) {
  // Two dossiers without a number both become "VPS-": as INSERT OR REPLACE,
  // the later record replaces the earlier one, in the batch and in the file.
  run(transit_,
      "INSERT INTO transit_dossiers (id, numero_dossier) VALUES (-9, 'VPS-D9'), (5, 'D-LOCAL');");
  const Json payload = Json::array({{{"id", 1}, {"statut", "a"}},
                                    {{"id", 2}, {"statut", "b"}},
                                    {{"id", 3}, {"numero_dossier", "D9"}, {"statut", "c"}}});
  EXPECT_EQ(post("local/sync/transit/dossiers", payload)["data"],
            (Json{{"success", true}, {"synced", 3}}));
  EXPECT_EQ(query(transit_, "SELECT id, numero_dossier, statut FROM transit_dossiers ORDER BY id"),
            (Json::array({{{"id", -3}, {"numero_dossier", "VPS-D9"}, {"statut", "c"}},
                          {{"id", -2}, {"numero_dossier", "VPS-"}, {"statut", "b"}},
                          {{"id", 5}, {"numero_dossier", "D-LOCAL"}, {"statut", nullptr}}})));

  // A clash with the application's row rolls the whole batch back.
  run(transit_, "UPDATE transit_dossiers SET numero_dossier = 'VPS-X' WHERE id = 5;");
  const Json clash =
      Json::array({{{"id", 4}, {"numero_dossier", "Y"}}, {{"id", 6}, {"numero_dossier", "X"}}});
  const Json refused = post("local/sync/transit/dossiers", clash)["data"];
  EXPECT_EQ(refused["success"], false);
  EXPECT_EQ(refused["error"],
            "Enregistrement VPS d'id local -6 refusé: la valeur 'VPS-X' de la colonne "
            "numero_dossier appartient déjà à la ligne locale 5 de transit_dossiers");
  EXPECT_EQ(query(transit_, "SELECT id FROM transit_dossiers ORDER BY id"),
            (Json::array({{{"id", -3}}, {{"id", -2}}, {{"id", 5}}})));
}

TEST_F(LocalSync, IdentifierBeyondTheSigned64BitRangeIsRefused) {
  // 2^64-1 once wrapped to -1 and replaced the record synchronised as id 1.
  ASSERT_EQ(post("local/sync/transit/dossiers",
                 Json::array({{{"id", 1}, {"numero_dossier", "UN"}}}))["data"]["synced"],
            1);
  const Json envelope =
      post("local/sync/transit/dossiers",
           Json::array({{{"id", Json::parse("18446744073709551615")}, {"numero_dossier", "X"}}}));
  EXPECT_EQ(envelope["success"], false);
  EXPECT_NE(envelope["error"].get<std::string>().find("hors limites"), std::string::npos)
      << envelope;
  EXPECT_EQ(query(transit_, "SELECT id, numero_dossier FROM transit_dossiers"),
            (Json::array({{{"id", -1}, {"numero_dossier", "VPS-UN"}}})));
}

TEST_F(LocalSync, BadIdentifierFailsBeforeAnythingIsWritten) {
  struct Case {
    Json id;
    std::string error_part;
  };
  const Case cases[] = {{0, "Identifiant VPS nul"},
                        {"0", "Identifiant VPS nul"},
                        {"abc", "abc"},
                        {"12.5", "12.5"},
                        {nullptr, ""},
                        {Json::array({1}), ""}};
  for (const Case& c : cases) {
    Json payload = Json::array({{{"id", 1}, {"numero_dossier", "A"}}});
    Json bad = {{"numero_dossier", "B"}};
    bad["id"] = c.id;
    payload.push_back(bad);
    const Json envelope = post("local/sync/transit/dossiers", payload);
    EXPECT_EQ(envelope["success"], false) << c.id;
    EXPECT_NE(envelope["error"].get<std::string>().find(c.error_part), std::string::npos)
        << envelope;
  }
  // A missing id fails too, and a bad reference to another record as well.
  EXPECT_EQ(
      post("local/sync/transit/dossiers", Json::array({{{"numero_dossier", "C"}}}))["success"],
      false);
  EXPECT_EQ(post("local/sync/transit/dossiers",
                 Json::array({{{"id", 4}, {"client_id", "x"}}}))["success"],
            false);
  EXPECT_TRUE(query(transit_, "SELECT id FROM transit_dossiers").empty());
}

TEST_F(LocalSync, LocalIdentifiers) {
  EXPECT_EQ(_sync_local_id(42), -42);
  EXPECT_EQ(_sync_local_id(-42), -42);
  EXPECT_EQ(_sync_local_id("  17 "), -17);
  EXPECT_EQ(_sync_local_id(9.9), -9);
  EXPECT_EQ(_sync_local_id(-9.9), -9);
  EXPECT_EQ(_sync_local_id(INT64_MIN), INT64_MIN);
  EXPECT_THROW(_sync_local_id(0.4), BridgeError);
}

TEST_F(LocalSync, PayloadMustBeAListOfObjects) {
  for (const Json& payload : {Json("texte"), Json::array({1, 2}), Json{{"id", 1}}}) {
    const Json envelope = post("local/sync/transit/dossiers", payload);
    EXPECT_EQ(envelope["success"], false) << payload;
  }
}

TEST_F(LocalSync, UnsetPayloadAnswersZeroEvenWithoutDatabase) {
  write_bridge_config(Json::object());
  for (const Json& params :
       {Json{{"_method", "PUT"}}, Json{{"_method", "DELETE"}, {"payload", Json::array()}},
        Json{{"_method", "POST"}, {"payload", nullptr}}}) {
    EXPECT_EQ(dispatch("local/sync/gmao/equipements", params),
              (Json{{"success", true}, {"data", {{"success", true}, {"synced", 0}}}}));
  }
}

TEST_F(LocalSync, MissingDatabaseMaps) {
  // Configured file missing and nothing found by the fallback names.
  write_bridge_config({{"sqlite_paths", {{"transit", (tmp_ / "gone.db").string()}}}});
  log::Capture capture;
  const Json payload = Json::array({{{"id", 1}}});
  EXPECT_EQ(post("local/sync/transit/clients", payload)["data"],
            (Json{{"success", false}, {"error", "DB non trouvée: transit.db"}, {"synced", 0}}));
  EXPECT_TRUE(capture.contains("[BRIDGE-SYNC] SQLite DB non trouvée: transit.db"));

  const std::string absent = (tmp_ / "absent.db").string();
  EXPECT_EQ(_sqlite_batch_upsert(absent, {"t", {"id"}}, {{Json(-1)}}),
            (Json{{"success", false}, {"error", "DB absente: " + absent}, {"synced", 0}}));
  EXPECT_FALSE(fs::exists(absent));
}

TEST_F(LocalSync, FallbackFileBesideTheProgramIsWritten) {
  write_bridge_config({{"sqlite_paths", {{"transit", (tmp_ / "gone.db").string()}}}});
  const fs::path beside = create_db(base_dir().parent_path() / "transit.db", "transit");
  ASSERT_EQ(post("local/sync/transit/clients",
                 Json::array({{{"id", 3}, {"nom", "Kone"}}}))["data"]["synced"],
            1);
  EXPECT_EQ(query(beside, "SELECT id, code_client, raison_sociale FROM transit_clients"),
            (Json::array({{{"id", -3}, {"code_client", "VPS-3"}, {"raison_sociale", "Kone"}}})));
  // The write left the file in write-ahead logging mode.
  EXPECT_EQ(query(beside, "PRAGMA journal_mode"), (Json::array({{{"journal_mode", "wal"}}})));
}

TEST_F(LocalSync, LockedFileFailsWithoutPartialWriteThenWaitsForARelease) {
  // Another connection holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(transit_.string().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  const UpsertTarget target = transit_dossiers_mapping().target();
  const auto rows = build_sync_rows(transit_dossiers_mapping(), Json::array({{{"id", 1}}}));
  LocalDbTimeouts short_wait;
  short_wait.write = std::chrono::milliseconds(20);
  const Json locked = _sqlite_batch_upsert(transit_.string(), target, rows, short_wait);
  EXPECT_EQ(locked["success"], false);
  EXPECT_NE(locked["error"].get<std::string>().find("locked"), std::string::npos) << locked;

  // With the default busy timeout the write waits for the other side to finish.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const Json waited = _sqlite_batch_upsert(transit_.string(), target, rows);
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(waited, (Json{{"success", true}, {"synced", 1}}));
}

TEST_F(LocalSync, CertificationAmountsFromTheRate) {
  const fs::path fne = create_db(tmp_ / "db" / "fne.db", "fne");
  write_bridge_config({{"sqlite_paths", {{"fne", fne.string()}}}});
  const Json payload = Json::array({
      {{"id", 1}, {"montant_ht", 100}},
      {{"id", 2}, {"montant_ht", 100}, {"taux_tva", nullptr}},
      {{"id", 3}, {"montant_ht", "200"}, {"taux_tva", "25"}, {"statut", "certified"}},
      {{"id", 4}},
  });
  ASSERT_EQ(post("local/sync/fne/certifications", payload)["data"]["synced"], 4);
  EXPECT_EQ(query(fne,
                  "SELECT id, total_ht, total_tva, total_ttc, status FROM fne_certifications "
                  "ORDER BY id DESC"),
            (Json::array({{{"id", -1},
                           {"total_ht", 100},
                           {"total_tva", 18.0},
                           {"total_ttc", 118.0},
                           {"status", ""}},
                          {{"id", -2},
                           {"total_ht", 100},
                           {"total_tva", 0.0},
                           {"total_ttc", 100.0},
                           {"status", ""}},
                          {{"id", -3},
                           {"total_ht", 200.0},
                           {"total_tva", 50.0},
                           {"total_ttc", 250.0},
                           {"status", "certified"}},
                          {{"id", -4},
                           {"total_ht", 0},
                           {"total_tva", 0.0},
                           {"total_ttc", 0.0},
                           {"status", ""}}})));
  const Json bad = post("local/sync/fne/certifications",
                        Json::array({{{"id", 5}, {"montant_ht", 1}, {"taux_tva", "dix"}}}));
  EXPECT_EQ(bad["success"], false);
  EXPECT_EQ(query(fne, "SELECT COUNT(*) AS n FROM fne_certifications"),
            (Json::array({{{"n", 4}}})));
}

// Each remaining endpoint: the table it reaches and the columns it fills.
TEST_F(LocalSync, EveryEndpointFillsItsTable) {
  const fs::path camions = create_db(tmp_ / "db" / "camions.db", "camions");
  const fs::path gmao = create_db(tmp_ / "db" / "gmao.db", "gmao");
  write_bridge_config(
      {{"sqlite_paths",
        {{"transit", transit_.string()}, {"camions", camions.string()}, {"gmao", gmao.string()}}}});
  struct Case {
    std::string endpoint;
    Json record;
    fs::path db;
    std::string select;
    Json expected;
  };
  const Case cases[] = {
      {"local/sync/transit/clients",
       {{"id", "8"},
        {"entreprise", "SIFCA"},
        {"nom", "Kone"},
        {"prenom", "Awa"},
        {"ville", "Abidjan"}},
       transit_,
       "SELECT id, code_client, raison_sociale, contact_nom, telephone, ville FROM transit_clients",
       {{"id", -8},
        {"code_client", "VPS-8"},
        {"raison_sociale", "SIFCA"},
        {"contact_nom", "Awa"},
        {"telephone", ""},
        {"ville", "Abidjan"}}},
      {"local/sync/transit/conteneurs",
       {{"id", 4},
        {"numero_conteneur", "MSCU4"},
        {"dossier_id", 9},
        {"date_depart", "2024-05-01"},
        {"emplacement", "Quai 3"},
        {"poids", 12.5}},
       transit_,
       "SELECT id, numero_conteneur, dossier_id, date_embarquement, port_decharge, poids FROM "
       "transit_conteneurs",
       {{"id", -4},
        {"numero_conteneur", "MSCU4"},
        {"dossier_id", -9},
        {"date_embarquement", "2024-05-01"},
        {"port_decharge", "Quai 3"},
        {"poids", 12.5}}},
      {"local/sync/camions/missions",
       {{"id", 11},
        {"vehicule_id", 7},
        {"conducteur_id", 3},
        {"date_fin", "2024-06-02"},
        {"distance_km", 320}},
       camions,
       "SELECT id, numero_mission, vehicule_id, conducteur_id, date_fin_prevue, distance_km, "
       "km_depart FROM camions_missions",
       {{"id", -11},
        {"numero_mission", "VPS-11"},
        {"vehicule_id", 7},
        {"conducteur_id", 3},
        {"date_fin_prevue", "2024-06-02"},
        {"distance_km", 320.0},
        {"km_depart", 0.0}}},
      {"local/sync/gmao/equipements",
       {{"id", 5},
        {"nom", "Compresseur"},
        {"reference", "SN-1"},
        {"date_mise_en_service", "2020-01-01"}},
       gmao,
       "SELECT id, code, nom, numero_serie, date_mise_service, valeur_acquisition FROM equipements",
       {{"id", -5},
        {"code", "VPS-5"},
        {"nom", "Compresseur"},
        {"numero_serie", "SN-1"},
        {"date_mise_service", "2020-01-01"},
        {"valeur_acquisition", 0.0}}},
      {"local/sync/gmao/interventions",
       {{"id", 6},
        {"equipement_id", 5},
        {"type_intervention", "preventive"},
        {"technicien", "Yao"},
        {"duree_heures", 2.5},
        {"cout", 40000}},
       gmao,
       "SELECT id, numero, equipement_id, type_maintenance, technicien_assigne, "
       "temps_passe_heures, cout_total, priorite FROM ordres_travail",
       {{"id", -6},
        {"numero", "VPS-6"},
        {"equipement_id", -5},
        {"type_maintenance", "preventive"},
        {"technicien_assigne", "Yao"},
        {"temps_passe_heures", 2.5},
        {"cout_total", 40000.0},
        {"priorite", "normale"}}},
  };
  for (const Case& c : cases) {
    const Json envelope = post(c.endpoint, Json::array({c.record}));
    EXPECT_EQ(envelope["data"], (Json{{"success", true}, {"synced", 1}})) << c.endpoint << envelope;
    EXPECT_EQ(query(c.db, c.select), Json::array({c.expected})) << c.endpoint;
  }
}

}  // namespace
}  // namespace bridge::local
