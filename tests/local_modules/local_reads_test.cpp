/*
 * Tests the read endpoints of the local modules through the dispatcher, from the ping that needs
 * no database to the lists read from SQLite, the logo file and the gates of the configuration. The
 * endpoint fixture seeds five small databases and names them in the configuration, and each test
 * compares the rows, their order and their keys with that seed. Many output keys differ from the
 * column they are read from, so the expected values also record that mapping. The last tests use
 * the plain fixture and cover missing databases, refused files and odd configuration.
 */
#include "routes/all_routes.hpp"
#include "runtime/core/log.hpp"
#include "runtime/dispatch/dispatcher.hpp"
#include "tests/local_modules/local_fixture.hpp"

#include <gtest/gtest.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/regex.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bridge {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;

// The SQLite files of the sector modules live beside the program.
std::vector<fs::path> databases_beside_program() {
  std::vector<fs::path> found;
  // Resolving the link gives the real location of the running test binary, whatever the current
  // directory is.
  const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
  for (const auto& entry : fs::recursive_directory_iterator(program_dir)) {
    if (entry.path().extension() == ".db") found.push_back(entry.path());
  }
  return found;
}

TEST(LocalReads, PingAnswersWithoutAnyLocalDatabase) {
  // The search is repeated at the end: the first one shows that ping works without a database, the
  // second that it does not create one.
  ASSERT_TRUE(databases_beside_program().empty());
  // This test has no fixture, so it silences the log and builds its dispatcher itself, then turns
  // the log back on before the checks.
  log::set_stderr_enabled(false);

  ClientSettings settings;
  asio::thread_pool workers(1);
  Dispatcher dispatcher(build_route_tables(), settings, workers);
  asio::io_context io;
  auto result =
      asio::co_spawn(io,
                     dispatcher.handle_request(Json{
                         {"type", "request"}, {"request_id", "r1"}, {"endpoint", "local/ping"}}),
                     asio::use_future);
  io.run();
  workers.join();
  log::set_stderr_enabled(true);

  const Json envelope = result.get();
  EXPECT_EQ(envelope["success"], true);
  EXPECT_EQ(envelope["total"], 1);
  ASSERT_EQ(envelope["items"].size(), 1U);
  const Json& row = envelope["items"][0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  // The keys are compared as a sequence. An alphabetical order would put "source" before "status",
  // so this also holds the order in which the row was built.
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "source", "timestamp"}));
  EXPECT_EQ(row["status"], "ok");
  EXPECT_EQ(row["source"], "local_sqlite");
  ASSERT_TRUE(row["timestamp"].is_string());
  // The fraction is optional but has six digits when present: 2024-03-01T10:00:00 and
  // 2024-03-01T10:00:00.123456 match, 2024-03-01T10:00:00.123 does not.
  EXPECT_TRUE(boost::regex_match(
      row["timestamp"].get<std::string>(),
      boost::regex(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{6})?)")))
      << row["timestamp"];
  EXPECT_TRUE(databases_beside_program().empty());
}

using test::LocalModulesTest;

// Returns the keys in the object's own order, so that a test notices a moved key as well as a
// missing or an added one.
std::vector<std::string> keys_of(const Json& row) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  return keys;
}

// Reduces rows to their ids in result order. A braced list of integers builds a JSON array, even
// with one element, so Json{4} is the list [4].
Json ids_of(const Json& rows) {
  Json ids = Json::array();
  for (const Json& row : rows) ids.push_back(row["id"]);
  return ids;
}

// clang-format off
class LocalReadEndpoints : public LocalModulesTest {
 protected:
  // Kept as members so that a test can alter a database after SetUp, as the dashboard test does
  // when it empties the certifications.
  fs::path fne_, transit_, camions_, gmao_, tva_;

  // The files go in a folder outside the program directory, so the endpoints reach them through
  // sqlite_paths alone. That configuration is written last, when the paths are known. The seeds
  // mix positive and negative ids and leave some columns NULL or empty, to exercise ordering and
  // fallbacks.
  void SetUp() override {
    LocalModulesTest::SetUp();
    // Row 2 has a NULL certified_at while rows 4 and -5 have an empty one; both forms must count
    // as not set. The second fne_config row is there to show that only the first is served.
    fne_ = create_db(tmp_ / "db" / "fne.db", "fne", R"(
      INSERT INTO fne_certifications (id, do_piece, client, total_ht, total_tva, total_ttc, status,
                                      fne_reference, certified_at, created_at, qr_code_url)
      VALUES (1, 'FA001', 'SIFCA', 100, 18, 118, 'certified', 'REF-1', '2024-03-02', '2024-03-01', 'https://qr/1'),
             (2, 'FA002', 'Orange CI', 50, 9, 59, 'error', '', NULL, '2024-03-05', NULL),
             (3, 'FA003', 'SIFCA', 200, 36, 236, 'certified', 'REF-3', '2024-03-04', '2024-02-01', NULL),
             (4, 'AV001', 'Bolloré', 10, 1.8, 11.8, 'pending', NULL, '', '2024-03-03', NULL),
             (-5, 'FA005', 'Orange CI', 20, 3.6, 23.6, 'error', NULL, '', '2024-01-01', NULL);
      INSERT INTO fne_config (id, ncc, company_name, tel, balance_sticker, updated_at)
      VALUES (1, 'CI-123', 'Acme CI', '0102', 480, '2024-03-04'),
             (2, 'CI-999', 'Autre', '', 1, '');)");
    // Dossier 3 has no client, so a read that drops rows without a matching client would lose it.
    transit_ = create_db(tmp_ / "db" / "transit.db", "transit", R"(
      INSERT INTO transit_clients (id, code_client, raison_sociale, contact_nom) VALUES
        (1, 'C1', 'Zeta Logistique', 'Awa'), (-2, 'VPS-2', 'Alpha Import', 'Yao');
      INSERT INTO transit_dossiers (id, numero_dossier, client_id, description_marchandise, statut,
                                    date_creation, port_embarquement) VALUES
        (1, 'D-001', 1, 'Cacao', 'ouvert', '2024-01-10', 'Abidjan'),
        (-7, 'VPS-D7', -2, 'Anacarde', 'clos', '2024-02-10', 'San Pedro'),
        (3, 'D-003', NULL, 'Café', 'ouvert', '2024-03-10', 'Abidjan');
      INSERT INTO transit_conteneurs (id, numero_conteneur, date_embarquement, port_decharge) VALUES
        (-1, 'VPS1', '2024-01-01', 'Quai 1'), (2, 'LOC2', '2024-01-02', 'Quai 2'),
        (-3, 'VPS3', NULL, NULL), (5, 'LOC5', NULL, NULL);)");
    // Vehicle 2 is inactive and out of order at once, mission 1 has both a real and a planned end,
    // and the three incidents cover a real cost, an estimate alone and no cost. The tests below
    // depend on these combinations.
    camions_ = create_db(tmp_ / "db" / "camions.db", "camions", R"(
      INSERT INTO camions_vehicules (id, immatriculation, marque, statut_vehicule, actif, km_actuel) VALUES
        (1, 'CI-200-B', 'Renault', 'disponible', 1, 1000), (2, 'CI-100-A', 'Volvo', 'panne', 0, 2000),
        (3, 'CI-150-C', 'MAN', 'panne', 1, 3000);
      INSERT INTO camions_missions (id, vehicule_id, statut, lieu_depart, date_debut, date_fin, date_fin_prevue) VALUES
        (1, 1, 'en_cours', 'Abidjan', '2024-03-01', '2024-03-03', '2024-03-02'),
        (2, 3, 'terminee', 'Bouaké', '2024-03-05', NULL, NULL);
      INSERT INTO camions_incidents (id, vehicule_id, type_incident, date_incident, cout_reel, cout_estime) VALUES
        (1, 1, 'crevaison', '2024-03-01', NULL, 5000), (2, 1, 'panne', '2024-03-02', 7000, 9000),
        (3, 3, 'rayure', '2024-03-03', NULL, NULL);
      INSERT INTO camions_positions_gps (id, vehicule_id, latitude, longitude, cap, timestamp) VALUES
        (1, 1, 5.3, -4.0, 90, '2024-03-01T10:00:00'), (2, 3, 7.6, -5.0, 180, '2024-03-01T11:00:00'),
        (3, 1, 5.4, -4.1, 45, '2024-03-01T12:00:00');)");
    gmao_ = create_db(tmp_ / "db" / "gmao.db", "gmao", R"(
      INSERT INTO equipements (id, code, nom, numero_serie, date_mise_service) VALUES
        (1, 'EQ1', 'Pompe', 'S1', '2020-01-01'), (-2, 'VPS-2', 'Compresseur', 'S2', NULL);
      INSERT INTO ordres_travail (id, equipement_id, type_maintenance, statut, date_prevue, date_fin,
                                  technicien_assigne, temps_passe_heures, cout_total) VALUES
        (1, 1, 'preventive', 'planifie', '2024-04-01', NULL, 'Yao', 1.5, 100),
        (2, -2, 'corrective', 'termine', '2024-05-01', '2024-05-02', 'Kone', 3, 250);)");
    // The second rate is inactive and has no accounts, so the list must keep it and show null for
    // both account numbers.
    tva_ = create_db(tmp_ / "db" / "tva.db", "tva", R"(
      INSERT INTO com_comptes_generaux (id, numero) VALUES (1, '443100'), (2, '445200');
      INSERT INTO com_tva (id, code, nom, taux, compte_vente_id, compte_achat_id, actif) VALUES
        (1, 'T18', 'TVA 18%', 18, 1, 2, 1), (2, 'E0', 'Exonéré', 0, NULL, NULL, 0);)");
    write_bridge_config({{"sqlite_paths", {{"fne", fne_.string()}, {"transit", transit_.string()},
                                           {"camions", camions_.string()}, {"gmao", gmao_.string()},
                                           {"tva", tva_.string()}}}});
  }

  // Checks success here for all callers and prints the endpoint with the envelope on failure. A
  // test that expects an error has to call dispatch() instead.
  static Json items(const std::string& endpoint, Json params = Json::object()) {
    const Json envelope = dispatch(endpoint, std::move(params));
    EXPECT_EQ(envelope["success"], true) << endpoint << " " << envelope;
    return envelope["items"];
  }
};

TEST_F(LocalReadEndpoints, FneCertificationsFiltersOrderAndKeys) {
  // The dates that count are 03-05 for row 2 and 03-03 for row 4, both from created_at, then 03-04
  // for row 3 and 03-02 for row 1 from certified_at, and 01-01 for row -5. Sorted newest first,
  // that gives 2, 3, 4, 1, -5.
  const Json all = items("local/fne/certifications");
  // certified_at when set, else created_at, newest first.
  EXPECT_EQ(ids_of(all), (Json{2, 3, 4, 1, -5}));
  EXPECT_EQ(keys_of(all[0]), (std::vector<std::string>{
      "id", "numero_facture", "date_facture", "client", "montant_ttc", "total_ht", "total_tva",
      "statut", "status", "code_mecef", "fne_reference", "fne_token", "fne_invoice_id",
      "qr_code_data", "date_certification", "certified_at", "message_erreur", "error_message",
      "template", "payment_method", "invoice_type", "do_type", "parent_piece", "client_name",
      "client_ncc", "client_address", "balance_sticker_after", "request_json", "response_json"}));
  // Index 3 is the row with id 1, the seed row with the most columns filled. Its values show the
  // mapping: date_facture is created_at, montant_ttc is total_ttc, code_mecef is fne_reference and
  // qr_code_data is qr_code_url.
  const Json& first = all[3];
  EXPECT_EQ(first["numero_facture"], "FA001");
  EXPECT_EQ(first["date_facture"], "2024-03-01");
  EXPECT_EQ(first["montant_ttc"], 118.0);
  EXPECT_EQ(first["statut"], "certified");
  EXPECT_EQ(first["code_mecef"], "REF-1");
  EXPECT_EQ(first["qr_code_data"], "https://qr/1");
  EXPECT_EQ(first["date_certification"], "2024-03-02");

  // The French status "rejetee" selects the rows stored as "error". A limit that is not a number
  // neither fails the request nor cuts the list.
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"statut", "rejetee"}, {"limit", "abc"}})),
            (Json{2, -5}));
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"statut", "certifiee"}})), (Json{3, 1}));
  // The stored status word is accepted too, beside its French form.
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"statut", "pending"}})), (Json{4}));
  // The search ignores case and covers the client; the next two calls show it reaching the
  // reference and the piece number as well.
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"search", "orange"}})), (Json{2, -5}));
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"search", "REF-3"}})), (Json{3}));
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"search", "AV"}, {"statut", "en_attente"}})),
            (Json{4}));
  // The limit applies after sorting, so it keeps the two newest rows.
  EXPECT_EQ(ids_of(items("local/fne/certifications", {{"limit", 2}})), (Json{2, 3}));
  // A negative limit returns all five rows, as a negative LIMIT does in SQLite.
  EXPECT_EQ(items("local/fne/certifications", {{"limit", -1}}).size(), 5U);
  // A wildcard in the search is bound, not spliced: no row holds a quote.
  EXPECT_TRUE(items("local/fne/certifications", {{"search", "' OR 1=1 --"}}).empty());
}

TEST_F(LocalReadEndpoints, FneConfigAndDashboard) {
  const Json config = items("local/fne/config");
  // Two configuration rows are stored and one is served, the row with id 1. An assertion stops the
  // test here because the next lines index into the list.
  ASSERT_EQ(config.size(), 1U);
  EXPECT_EQ(keys_of(config[0]).size(), 39U);
  EXPECT_EQ(keys_of(config[0])[0], "ifu");
  // ifu is read from the ncc column and nb_factures_certifiees from balance_sticker, so the output
  // names do not lead straight to the columns.
  EXPECT_EQ(config[0]["ifu"], "CI-123");
  EXPECT_EQ(config[0]["nom_entreprise"], "Acme CI");
  EXPECT_EQ(config[0]["telephone"], "0102");
  EXPECT_EQ(config[0]["nb_factures_certifiees"], 480);
  EXPECT_EQ(config[0]["derniere_certification"], "2024-03-04");
  EXPECT_EQ(keys_of(config[0]).back(), "default_payment_method");

  // Rows 1 and 3 are certified: 118 + 236 = 354 with tax and 100 + 200 = 300 without. Rows 2 and
  // -5 are the errors and row 4 is the one waiting. avec_qr is 2 although only row 1 sets
  // qr_code_url, so that column alone does not decide the count.
  EXPECT_EQ(items("local/fne/dashboard"),
            (Json::array({{{"total", 5}, {"certifiees", 2}, {"erreurs", 2}, {"en_attente", 1},
                           {"montant_certifie", 354.0}, {"montant_ht_certifie", 300.0},
                           {"balance_sticker", 480}, {"derniere_certification", "2024-03-04"},
                           {"avec_qr", 2}}})));
  // SUM over no rows is NULL in SQLite, yet the amounts must come out as 0. The latest
  // certification does become null, while the balance remains because it comes from fne_config.
  run(fne_, "DELETE FROM fne_certifications;");
  EXPECT_EQ(items("local/fne/dashboard"),
            (Json::array({{{"total", 0}, {"certifiees", 0}, {"erreurs", 0}, {"en_attente", 0},
                           {"montant_certifie", 0}, {"montant_ht_certifie", 0},
                           {"balance_sticker", 480}, {"derniere_certification", nullptr},
                           {"avec_qr", 0}}})));
}

TEST_F(LocalReadEndpoints, TransitReads) {
  const Json dossiers = items("local/transit/dossiers");
  // Newest creation date first: March for 3, February for -7, January for 1.
  EXPECT_EQ(ids_of(dossiers), (Json{3, -7, 1}));
  EXPECT_EQ(keys_of(dossiers[0]), (std::vector<std::string>{
      "id", "numero_dossier", "client", "description", "statut", "date_creation", "date_echeance",
      "valeur_marchandise", "port_depart", "port_destination", "transporteur"}));
  EXPECT_EQ(dossiers[0]["client"], "");  // no customer
  EXPECT_EQ(dossiers[1]["client"], "Alpha Import");
  EXPECT_EQ(dossiers[1]["description"], "Anacarde");
  // port_depart is read from port_embarquement, as description is from description_marchandise.
  EXPECT_EQ(dossiers[1]["port_depart"], "San Pedro");
  EXPECT_EQ(ids_of(items("local/transit/dossiers", {{"statut", "ouvert"}})), (Json{3, 1}));
  // Matches "Cacao" in the description without regard to case. The next search finds dossier -7 by
  // its client's name, which is stored in another table.
  EXPECT_EQ(ids_of(items("local/transit/dossiers", {{"search", "cacao"}})), (Json{1}));
  EXPECT_EQ(ids_of(items("local/transit/dossiers", {{"search", "alpha"}})), (Json{-7}));

  const Json conteneurs = items("local/transit/conteneurs");
  EXPECT_EQ(ids_of(conteneurs), (Json{5, 2, -1, -3}));  // local ones first
  EXPECT_EQ(keys_of(conteneurs[0]), (std::vector<std::string>{
      "id", "numero_conteneur", "type_conteneur", "statut", "dossier_id", "date_arrivee",
      "date_depart", "emplacement", "poids", "volume"}));
  // For a container, date_depart comes from date_embarquement and emplacement from port_decharge.
  EXPECT_EQ(conteneurs[1]["date_depart"], "2024-01-02");
  EXPECT_EQ(conteneurs[1]["emplacement"], "Quai 2");
  EXPECT_EQ(conteneurs[1]["volume"], nullptr);
  // A limit sent as text is converted, and the first row of the same order is kept.
  EXPECT_EQ(ids_of(items("local/transit/conteneurs", {{"limit", "1"}})), (Json{5}));

  // nom and entreprise both carry raison_sociale, and prenom carries contact_nom. Columns the seed
  // leaves out still appear, as null, so the set of keys does not depend on the data.
  EXPECT_EQ(items("local/transit/clients"),
            (Json::array({{{"id", -2}, {"code_client", "VPS-2"}, {"nom", "Alpha Import"},
                           {"prenom", "Yao"}, {"entreprise", "Alpha Import"}, {"telephone", nullptr},
                           {"email", nullptr}, {"adresse", nullptr}, {"ville", nullptr}},
                          {{"id", 1}, {"code_client", "C1"}, {"nom", "Zeta Logistique"},
                           {"prenom", "Awa"}, {"entreprise", "Zeta Logistique"}, {"telephone", nullptr},
                           {"email", nullptr}, {"adresse", nullptr}, {"ville", nullptr}}})));
}

TEST_F(LocalReadEndpoints, TrucksReads) {
  const Json vehicules = items("local/camions/vehicules");
  EXPECT_EQ(ids_of(vehicules), (Json{3, 1}));  // active only, by plate
  EXPECT_EQ(keys_of(vehicules[0]), (std::vector<std::string>{
      "id", "immatriculation", "marque", "modele", "statut", "type_vehicule", "device_id",
      "kilometrage", "carburant", "actif", "notes", "updated_at"}));
  EXPECT_EQ(vehicules[0]["kilometrage"], 3000.0);
  // Asking for a status lifts the restriction to active vehicles: number 2 is inactive and is
  // returned. Plate order still holds, CI-100-A before CI-150-C.
  EXPECT_EQ(ids_of(items("local/camions/vehicules", {{"statut", "panne"}})), (Json{2, 3}));

  const Json missions = items("local/camions/missions");
  // The latest start comes first, 03-05 before 03-01.
  EXPECT_EQ(ids_of(missions), (Json{2, 1}));
  EXPECT_EQ(keys_of(missions[0]), (std::vector<std::string>{
      "id", "vehicule_id", "conducteur_id", "statut", "point_depart", "point_arrivee",
      "date_debut", "date_fin", "date_fin_reelle", "distance_km", "km_depart", "km_arrivee",
      "charge_kg", "client", "notes"}));
  EXPECT_EQ(missions[1]["point_depart"], "Abidjan");
  // Mission 1 was planned to end on 03-02 and ended on 03-03; date_fin shows the real end.
  EXPECT_EQ(missions[1]["date_fin"], "2024-03-03");
  EXPECT_EQ(ids_of(items("local/camions/missions", {{"statut", "en_cours"}})), (Json{1}));

  const Json incidents = items("local/camions/incidents");
  EXPECT_EQ(ids_of(incidents), (Json{3, 2, 1}));
  // The repair cost is the real cost, else the estimate, else 0. Incident 3 has neither, incident
  // 2 gives 7000 rather than its estimate of 9000, and incident 1 falls back to 5000.
  EXPECT_EQ(incidents[0]["cout_reparation"], 0);
  EXPECT_EQ(incidents[1]["cout_reparation"], 7000.0);
  EXPECT_EQ(incidents[2]["cout_reparation"], 5000.0);

  // The vehicle id arrives as text and is converted. Its positions come newest first, 12:00 before
  // 10:00.
  const Json positions = items("local/camions/positions", {{"vehicule_id", "1"}});
  EXPECT_EQ(ids_of(positions), (Json{3, 1}));
  EXPECT_EQ(keys_of(positions[0]), (std::vector<std::string>{
      "id", "vehicule_id", "immatriculation", "marque", "latitude", "longitude", "altitude",
      "vitesse", "direction", "timestamp", "adresse"}));
  // The plate is joined from the vehicles table, and direction is read from the cap column.
  EXPECT_EQ(positions[0]["immatriculation"], "CI-200-B");
  EXPECT_EQ(positions[0]["direction"], 45.0);
  EXPECT_EQ(items("local/camions/positions").size(), 3U);
  // Text that is not a number gives an error envelope. Searching with rfind from position 0 tests
  // for a prefix, so the message must start with the endpoint in brackets.
  const Json bad = dispatch("local/camions/positions", {{"vehicule_id", "un"}});
  EXPECT_EQ(bad["success"], false);
  EXPECT_EQ(bad["error"].get<std::string>().rfind("[local/camions/positions] ", 0), 0U) << bad;
}

TEST_F(LocalReadEndpoints, MaintenanceAndVatReads) {
  const Json interventions = items("local/gmao/interventions");
  // The output renames type_maintenance, date_prevue, date_fin, technicien_assigne,
  // temps_passe_heures and cout_total. priorite reads "normale" although the seed does not set it.
  EXPECT_EQ(interventions,
            (Json::array({{{"id", 2}, {"equipement_id", -2}, {"type_intervention", "corrective"},
                           {"description", nullptr}, {"statut", "termine"},
                           {"date_planifiee", "2024-05-01"}, {"date_realisation", "2024-05-02"},
                           {"technicien", "Kone"}, {"duree_heures", 3.0}, {"cout", 250.0},
                           {"priorite", "normale"}},
                          {{"id", 1}, {"equipement_id", 1}, {"type_intervention", "preventive"},
                           {"description", nullptr}, {"statut", "planifie"},
                           {"date_planifiee", "2024-04-01"}, {"date_realisation", nullptr},
                           {"technicien", "Yao"}, {"duree_heures", 1.5}, {"cout", 100.0},
                           {"priorite", "normale"}}})));
  EXPECT_EQ(ids_of(items("local/gmao/interventions", {{"statut", "planifie"}})), (Json{1}));

  // The reference is the equipment code, EQ1, and not the serial number S1, which is seeded but
  // does not appear in the output.
  EXPECT_EQ(items("local/gmao/equipements"),
            (Json::array({{{"id", -2}, {"nom", "Compresseur"}, {"reference", "VPS-2"},
                           {"categorie", nullptr}, {"statut", nullptr},
                           {"date_mise_en_service", nullptr}, {"localisation", nullptr},
                           {"valeur_acquisition", nullptr}},
                          {{"id", 1}, {"nom", "Pompe"}, {"reference", "EQ1"}, {"categorie", nullptr},
                           {"statut", nullptr}, {"date_mise_en_service", "2020-01-01"},
                           {"localisation", nullptr}, {"valeur_acquisition", nullptr}}})));

  // The account ids are resolved to numbers: the sales account 1 becomes compte_collecte 443100
  // and the purchase account 2 becomes compte_deductible 445200. The inactive rate is listed too.
  EXPECT_EQ(items("local/tva/comptes"),
            (Json::array({{{"id", 2}, {"code", "E0"}, {"libelle", "Exonéré"}, {"taux", 0.0},
                           {"compte_collecte", nullptr}, {"compte_deductible", nullptr}, {"actif", 0}},
                          {{"id", 1}, {"code", "T18"}, {"libelle", "TVA 18%"}, {"taux", 18.0},
                           {"compte_collecte", "443100"}, {"compte_deductible", "445200"},
                           {"actif", 1}}})));
}
// clang-format on

TEST_F(LocalModulesTest, MissingDatabaseGivesEmptyListAndMissingTableAnError) {
  log::Capture capture;
  // No file and no configuration exist here, so the lookup ends at the default name, which the log
  // line shows. A missing database counts as an empty list, not as a failure.
  const Json empty = dispatch("local/transit/dossiers");
  EXPECT_EQ(empty, (Json{{"success", true}, {"items", Json::array()}, {"total", 0}}));
  EXPECT_TRUE(capture.contains("[BRIDGE] SQLite DB non trouvée: transit.db"));

  // A file that exists but lacks the table: the read-failure envelope.
  const fs::path other = tmp_ / "autre.db";
  // Running a script on a path that does not exist yet creates the database, here with an
  // unrelated table only.
  run(other, "CREATE TABLE x (id INTEGER);");
  write_bridge_config({{"sqlite_paths", {{"gmao", other.string()}}}});
  EXPECT_EQ(
      dispatch("local/gmao/equipements"),
      (Json{{"success", false}, {"error", "[local/gmao/equipements] no such table: equipements"}}));
}

TEST_F(LocalModulesTest, LogoServesOnlyImageFiles) {
  // The length is given because the data holds a zero byte: built from the literal alone, the
  // string would stop after 8 of its 10 bytes. The capital extension must come back as "png". The
  // total of 3 equals the number of keys in items, which is an object here.
  const fs::path logo = tmp_.write("img/Logo.PNG", std::string("\x89PNG\r\n\x1a\n\0\1", 10));
  EXPECT_EQ(dispatch("local/fne/logo", {{"path", logo.string()}}),
            (Json{{"success", true},
                  {"items",
                   {{"content_b64", "iVBORw0KGgoAAQ=="}, {"ext", "png"}, {"path", logo.string()}}},
                  {"total", 3}}));

  const fs::path config = tmp_.write("conf/config.json", R"({"password": "secret"})");
  // The link has an image name but leads to a JSON file, so a check of the requested name alone
  // would let the configuration out.
  const fs::path disguised = tmp_ / "img" / "config.png";
  fs::create_symlink(config, disguised);
  const fs::path big = tmp_ / "img" / "big.jpg";
  // The cap is 5 << 20 = 5242880 bytes, and this file is one byte over it.
  fs::resize_file(tmp_.write("img/big.jpg", ""), (5U << 20U) + 1);
  const fs::path directory = tmp_ / "img" / "dir.png";
  fs::create_directories(directory);
  // All six refusals give the same message, so the answer does not tell an absent file from a
  // forbidden, oversized or unsuitable one. The envelope still reports success, with the error
  // inside items.
  for (const std::string& path :
       {std::string(), (tmp_ / "img" / "absent.png").string(), config.string(), disguised.string(),
        big.string(), directory.string()}) {
    EXPECT_EQ(
        dispatch("local/fne/logo", {{"path", path}}),
        (Json{{"success", true}, {"items", {{"error", "File not found: " + path}}}, {"total", 1}}))
        << path;
  }
  // Exactly at the cap is still served.
  fs::resize_file(big, 5U << 20U);
  EXPECT_EQ(dispatch("local/fne/logo", {{"path", big.string()}})["items"]["ext"], "jpg");
}

TEST_F(LocalModulesTest, GatesFromConfiguration) {
  // Four entries: one with only an address, one that is no object, one that uses alternative key
  // names and text values, and one with its own notes.
  write_bridge_config({{"gates",
                        {{{"ip", "192.168.1.50"}},
                         "pas une porte",
                         {{"id", "G3"},
                          {"name", "Entrée"},
                          {"localisation", "Hall"},
                          {"device_ip", "192.168.1.51"},
                          {"device_port", "8080"},
                          {"protocol", "HTTPS"},
                          {"statut", nullptr},
                          {"device_uid", "esp32_relay"},
                          {"board_label", "ESP32 DevKit"},
                          {"model", "M1"}},
                         {{"controller_uid", "wemos_relay_d1"},
                          {"board_label", "ignoré"},
                          {"notes", "Porte arrière"}}}}});
  const Json gates = dispatch("local/gmao/gates")["items"];
  ASSERT_EQ(gates.size(), 3U);
  // An entry with only an ip shows all the defaults. Id and name come from its position, and the
  // notes are composed from the controller's label and uid.
  EXPECT_EQ(gates[0], (Json{{"id", 1},
                            {"nom", "Porte 1"},
                            {"location", nullptr},
                            {"device_ip", "192.168.1.50"},
                            {"device_port", 80},
                            {"relay_pin", 1},
                            {"pulse_duration_ms", 3000},
                            {"protocol", "http"},
                            {"statut", "actif"},
                            {"model", nullptr},
                            {"interface", nullptr},
                            {"controller_uid", "WEMOS_RELAY_D1"},
                            {"controller_label", "Wemos D1 mini (ESP8266EX)"},
                            {"notes",
                             "Controleur: Wemos D1 mini (ESP8266EX) (WEMOS_RELAY_D1). Interface "
                             "DS112: contact sec NO/COM."}}));
  // A configured id is kept as the text "G3", and name and localisation serve as nom and location.
  // The port text becomes the number 8080 and the protocol is put in lower case.
  EXPECT_EQ(gates[1]["id"], "G3");
  EXPECT_EQ(gates[1]["nom"], "Entrée");
  EXPECT_EQ(gates[1]["location"], "Hall");
  EXPECT_EQ(gates[1]["device_port"], 8080);
  EXPECT_EQ(gates[1]["protocol"], "https");
  // An explicit null is kept, whereas the first entry, which has no statut key, got "actif".
  EXPECT_EQ(gates[1]["statut"], nullptr);
  EXPECT_EQ(gates[1]["model"], "M1");
  // The label comes from board_label for this controller, and the composed notes below repeat its
  // uid as it was written.
  EXPECT_EQ(gates[1]["controller_label"], "ESP32 DevKit");
  EXPECT_EQ(gates[1]["notes"],
            "Controleur: ESP32 DevKit (esp32_relay). Interface DS112: contact sec NO/COM.");
  // Fourth in the list: the entry that is no object still counts.
  EXPECT_EQ(gates[2]["id"], 4);
  EXPECT_EQ(gates[2]["nom"], "Porte 4");
  // For the uid wemos_relay_d1 the label is fixed, so the board_label "ignoré" has no effect.
  // Notes given in the configuration replace the composed sentence.
  EXPECT_EQ(gates[2]["controller_label"], "Wemos D1 mini (ESP8266EX)");
  EXPECT_EQ(gates[2]["notes"], "Porte arrière");

  // A configuration without gates, or with text in their place, is an empty list and not an error.
  for (const Json& config : {Json::object(), Json{{"gates", "aucune"}}}) {
    write_bridge_config(config);
    EXPECT_EQ(dispatch("local/gmao/gates"),
              (Json{{"success", true}, {"items", Json::array()}, {"total", 0}}));
  }
}

}  // namespace
}  // namespace bridge
