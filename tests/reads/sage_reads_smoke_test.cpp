// Every endpoint of the reference data and document reads, through the
// dispatcher, on the demo database: each row carries exactly its keys, in order.
#include "tests/reads/dispatch_request.hpp"
#include "tests/reads/sage_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <boost/asio/thread_pool.hpp>

#include <map>

namespace bridge::test {
namespace {

namespace asio = boost::asio;

class SageReadsSmoke : public ::testing::Test {
 protected:
  ~SageReadsSmoke() override { workers_.join(); }

  Json request(const std::string& endpoint, Json params = Json::object()) {
    return dispatch(sage_read_routes(), sage_.settings, endpoint, std::move(params), workers_);
  }

  static std::vector<std::string> keys(const Json& row) {
    std::vector<std::string> out;
    for (const auto& item : row.items()) out.push_back(item.key());
    return out;
  }

  SageFixture sage_;
  asio::thread_pool workers_{1};
};

using Keys = std::vector<std::string>;

const Keys kDocumentKeys = {"piece",     "date",           "tiers",     "nom_tiers",   "type_doc",
                            "domaine",   "type_libelle",   "reference", "commentaire", "depot_no",
                            "depot_nom", "date_livraison", "nb_jour",   "total_ht",    "total_ttc",
                            "cloture",   "statut"};

TEST_F(SageReadsSmoke, EveryEndpointAnswersRowsWithItsKeysInOrder) {
  Keys later_keys = kDocumentKeys;
  later_keys.insert(later_keys.begin(), "rn");
  const struct {
    const char* endpoint;
    Json params;
    Keys keys;
  } cases[] = {
      {"sage/articles",
       Json::object(),
       {"reference", "libelle", "code_famille", "prix_vente", "prix_achat", "unite_vente",
        "code_barres", "suivi_stock", "article_inactif", "prix_est_ttc"}},
      {"sage/clients",
       Json::object(),
       {"numero", "intitule", "adresse", "ville", "code_postal", "telephone", "email"}},
      {"sage/fournisseurs",
       Json::object(),
       {"numero", "intitule", "adresse", "ville", "code_postal", "telephone", "email"}},
      {"sage/familles", Json::object(), {"code", "intitule", "nb_articles"}},
      {"sage/depots",
       Json::object(),
       {"numero", "intitule", "adresse", "code_postal", "ville", "nb_articles", "valeur_stock"}},
      {"sage/collaborateurs",
       Json::object(),
       {"id", "nom", "prenom", "fonction", "sous_type", "telephone", "portable", "email",
        "matricule", "inactif", "chef_ventes", "id_chef_ventes"}},
      {"sage/taux-tva",
       Json::object(),
       {"TA_Code", "TA_Intitule", "TA_Taux", "TA_Sens", "TA_CompteCollecte",
        "TA_CompteDeductible"}},
      {"sage/unites-vente", Json::object(), {"U_Intitule", "U_Coeff"}},
      {"sage/conditionnements", Json::object(), {"EC_No", "EC_Intitule", "EC_Quantite"}},
      {"sage/nomenclatures",
       Json::object(),
       {"N_No", "NO_RefCompose", "NO_RefComposant", "NO_Qte", "NO_Type"}},
      {"sage/documents", Json::object(), kDocumentKeys},
      {"sage/documents", {{"offset", 3}, {"limit", 2}}, later_keys},
      {"sage/document_piece_preview", Json::object(), {"piece", "DO_Domaine", "DO_Type"}},
  };
  for (const auto& c : cases) {
    const Json envelope = request(c.endpoint, c.params);
    ASSERT_EQ(envelope["success"], true) << c.endpoint << ": " << envelope.dump();
    ASSERT_FALSE(envelope["items"].empty()) << c.endpoint;
    for (const Json& row : envelope["items"]) EXPECT_EQ(keys(row), c.keys) << c.endpoint;
  }

  // Article info and lines need a key of the demo data.
  const std::string ar_ref = request("sage/articles")["items"][0]["reference"];
  const Json info = request("sage/article_info", {{"ar_ref", ar_ref}});
  ASSERT_EQ(info["items"].size(), 1U) << info.dump();
  EXPECT_EQ(keys(info["items"][0]),
            (Keys{"reference", "libelle", "prix_vente", "prix_achat", "prix_est_ttc", "unite",
                  "tva_taux", "tva_code", "tva_libelle", "prix_ht"}));

  const std::string piece = request("sage/documents", {{"type_doc", 6}})["items"][0]["piece"];
  const Json lines = request("sage/document_lignes", {{"pieces", piece}});
  ASSERT_FALSE(lines["items"].empty()) << lines.dump();
  for (const Json& row : lines["items"]) {
    EXPECT_EQ(keys(row), (Keys{"piece", "ligne", "reference", "designation", "quantite",
                               "prix_unitaire", "remise", "montant_ht", "montant_ttc", "tva",
                               "pu_ttc", "depot_no", "depot_nom"}));
    EXPECT_EQ(row["piece"], piece);
  }
}

TEST_F(SageReadsSmoke, DocumentTotalIsTheCountOrTheRowsWhenTheCountFails) {
  const long long headers =
      sage_.db.scalar("SELECT COUNT(*) FROM F_DOCENTETE WHERE DO_Domaine = 0");
  ASSERT_GT(headers, 3);
  const Json page = request("sage/documents", {{"limit", 2}});
  EXPECT_EQ(page["items"].size(), 2U);
  EXPECT_EQ(page["total"], headers);

  // The listing is the first statement after arming, its count the second.
  const ScopedEnv fail("SQLSERVER_STANDIN_FAIL_AT", "2");
  const log::Capture capture;
  const Json fallback = request("sage/documents", {{"limit", 2}});
  EXPECT_EQ(fallback["success"], true);
  EXPECT_EQ(fallback["items"].size(), 2U);
  EXPECT_EQ(fallback["total"], 2);
  EXPECT_TRUE(capture.contains("Comptage des documents indisponible: "));
}

}  // namespace
}  // namespace bridge::test
