#include "tests/reads/sage_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace bridge::test {
namespace {

// Thirty articles A01..A30; the first ten put to sleep; A30 holds an apostrophe.
void insert_articles(const SageFixture& sage) {
  std::string values;
  for (int i = 1; i <= 30; ++i) {
    values += fmt::format("{}('A{:02}', N'{}', 'FAM{}', 10.5, 4.25, {})", i == 1 ? "" : ", ", i,
                          i == 30 ? "Bouteille d''eau" : fmt::format("Article {}", i), i % 3,
                          i <= 10 ? 1 : 0);
  }
  sage.exec(
      {"INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_PrixVen, AR_PrixAch, "
       "AR_Sommeil) VALUES " +
       values});
}

std::vector<Json> refs(const Json& rows) { return SageFixture::column(rows, "reference"); }

std::vector<Json> ref_range(int first, int last) {
  std::vector<Json> out;
  for (int i = first; i <= last; ++i) out.emplace_back(fmt::format("A{:02}", i));
  return out;
}

TEST(Articles, PagesWithLimitOffsetAndSkip) {
  const SageFixture sage(empty_sage());
  insert_articles(sage);
  const struct {
    Json params;
    std::vector<Json> expected;
  } cases[] = {
      {Json::object(), ref_range(1, 30)},
      {{{"limit", "abc"}}, ref_range(1, 30)},
      {{{"limit", "10"}}, ref_range(1, 10)},
      {{{"limit", 0}}, {}},
      {{{"limit", 5}, {"offset", 0}, {"skip", 20}}, ref_range(21, 25)},
      {{{"limit", 5}, {"offset", 5}, {"skip", 20}}, ref_range(6, 10)},
      {{{"limit", 5}, {"offset", 28}}, ref_range(29, 30)},
      {{{"sommeil", 0}}, ref_range(11, 30)},
      {{{"sommeil", "0"}, {"limit", 3}, {"offset", 2}}, ref_range(13, 15)},
      {{{"sommeil", 1}}, ref_range(1, 30)},
      {{{"sommeil", "false"}}, ref_range(1, 30)},
      {{{"search", "d'eau"}}, ref_range(30, 30)},
      {{{"search", "FAM0"}, {"limit", 2}}, {"A03", "A06"}},
      {{{"search", "A1_"}, {"limit", 3}}, ref_range(10, 12)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refs(sage.read("sage/articles", c.params)), c.expected) << c.params.dump();

  const Json first = sage.read("sage/articles", {{"limit", 1}}).at(0);
  EXPECT_EQ(first, (Json{{"reference", "A01"},
                         {"libelle", "Article 1"},
                         {"code_famille", "FAM1"},
                         {"prix_vente", "10.500000"},
                         {"prix_achat", "4.250000"},
                         {"unite_vente", 0},
                         {"code_barres", ""},
                         {"suivi_stock", 0},
                         {"article_inactif", 1},
                         {"prix_est_ttc", 0}}));

  // The server refuses a negative TOP and a negative OFFSET.
  EXPECT_THROW(sage.read("sage/articles", {{"limit", -1}}), std::exception);
  EXPECT_THROW(sage.read("sage/articles", {{"offset", -1}}), std::exception);
}

class ArticleInfo : public ::testing::Test {
 protected:
  ArticleInfo() {
    // cbMarq order: a zero rate first, so the fallback must skip it.
    sage_.exec(
        {"INSERT INTO F_TAXE (TA_Code, TA_Intitule, TA_Taux, TA_Sens, CG_Num) VALUES "
         "('V00', 'Exonéré', 0, 1, '443100'), ('V18', 'TVA 18', 18, 1, '443110'), "
         "('V09', 'TVA 9', 9, 1, '443120'), ('A18', 'TVA ded 18', 18, 0, '445100')",
         "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, N_CatCompta) VALUES "
         "('C1', 'Client un', 0, 2), ('F1', 'Fournisseur', 1, 2)",
         "INSERT INTO F_ARTICLE (AR_Ref, AR_Design, AR_PrixVen, AR_PrixAch, AR_PrixTTC, "
         "AR_UniteVen) VALUES ('TTC', 'Prix TTC', 118, 50, 1, 2), "
         "('HT', 'Prix HT', 118, 50, 0, 1), ('VIDE', 'Sans prix', NULL, NULL, 1, 1)",
         "INSERT INTO F_ARTCOMPTA (AR_Ref, ACP_Type, ACP_Champ, ACP_ComptaCPT_Taxe1) VALUES "
         "('TTC', 0, 2, 'V09'), ('HT', 0, 2, ''), ('HT', 1, 2, 'A18')"});
  }
  Json info(const Json& params) const { return sage_.read("sage/article_info", params); }

  SageFixture sage_{empty_sage()};
};

TEST_F(ArticleInfo, ResolvesTheVatChainAndItsFallback) {
  const struct {
    Json params;
    const char* code;
    Json prix_ht;
  } cases[] = {
      // Customer category 2 → article row → V09; the price includes VAT.
      {{{"ar_ref", " TTC "}, {"tiers", "C1"}}, "V09", round_to(118 / 1.09, 6)},
      // No third party: the first positive sales rate.
      {{{"ar_ref", "TTC"}}, "V18", 100.0},
      // The purchase side has no row for TTC: the first positive purchase rate.
      {{{"ar_ref", "TTC"}, {"tiers", "F1"}, {"domaine", 1}}, "A18", 100.0},
      // An empty tax code on the sales row falls back; a price without VAT stays.
      {{{"ar_ref", "HT"}, {"tiers", "C1"}, {"domaine", ""}}, "V18", 118.0},
      {{{"ar_ref", "HT"}, {"tiers", "F1"}, {"domaine", "1"}}, "A18", 118.0},
      {{{"ar_ref", "VIDE"}}, "V18", 0.0},
  };
  for (const auto& c : cases) {
    const Json rows = info(c.params);
    ASSERT_EQ(rows.size(), 1U) << c.params.dump();
    EXPECT_EQ(rows[0]["tva_code"], c.code) << c.params.dump();
    EXPECT_EQ(rows[0]["prix_ht"], c.prix_ht) << c.params.dump();
    EXPECT_TRUE(rows[0]["prix_ht"].is_number_float());
  }
  EXPECT_EQ(info({{"ar_ref", "TTC"}, {"tiers", "C1"}})[0],
            (Json{{"reference", "TTC"},
                  {"libelle", "Prix TTC"},
                  {"prix_vente", "118.000000"},
                  {"prix_achat", "50.000000"},
                  {"prix_est_ttc", 1},
                  {"unite", 2},
                  {"tva_taux", "9.000000"},
                  {"tva_code", "V09"},
                  {"tva_libelle", "TVA 9"},
                  {"prix_ht", round_to(118 / 1.09, 6)}}));
}

TEST_F(ArticleInfo, WithoutAnyRateUses18AndKeepsTheRateNull) {
  sage_.exec({"DELETE FROM F_TAXE"});
  const Json row = info({{"ar_ref", "TTC"}, {"tiers", "C1"}}).at(0);
  EXPECT_TRUE(row["tva_taux"].is_null());
  EXPECT_TRUE(row["tva_code"].is_null());
  EXPECT_EQ(row["prix_ht"], 100.0);
}

TEST_F(ArticleInfo, EmptyOrUnknownArticleAndBadDomain) {
  EXPECT_EQ(info({{"ar_ref", "  "}}), Json::array());
  EXPECT_EQ(info({{"ar_ref", "NOPE"}}), Json::array());
  EXPECT_THROW(info({{"ar_ref", "TTC"}, {"domaine", "achat"}}), BridgeError);
  EXPECT_THROW(info({{"ar_ref", "TTC"}, {"domaine", "1.5"}}), BridgeError);
}

TEST(ThirdParties, SplitByTypeSearchedAndPaged) {
  const SageFixture sage(empty_sage());
  sage.exec(
      {"INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, CT_Ville, CT_Sommeil) VALUES "
       "('C3', 'Gamma', 0, 'Abidjan', 1), ('C1', 'Alpha', 0, 'Yamoussoukro', 0), "
       "('C2', 'Bêta', 0, NULL, 0), ('F1', 'Alpha fournitures', 1, 'Bouaké', 0)"});
  const auto numbers = [&](std::string_view endpoint, const Json& params) {
    return SageFixture::column(sage.read(endpoint, params), "numero");
  };
  EXPECT_EQ(numbers("sage/clients", Json::object()), (std::vector<Json>{"C1", "C2", "C3"}));
  EXPECT_EQ(numbers("sage/clients", {{"offset", -2}, {"limit", 1}}), (std::vector<Json>{"C1"}));
  EXPECT_EQ(numbers("sage/clients", {{"skip", 1}, {"limit", 1}}), (std::vector<Json>{"C2"}));
  EXPECT_EQ(numbers("sage/clients", {{"search", "alpha"}}), (std::vector<Json>{"C1"}));
  EXPECT_EQ(numbers("sage/fournisseurs", {{"search", "ALPHA"}}), (std::vector<Json>{"F1"}));
  EXPECT_EQ(sage.read("sage/clients", {{"search", "C2"}}).at(0), (Json{{"numero", "C2"},
                                                                       {"intitule", "Bêta"},
                                                                       {"adresse", nullptr},
                                                                       {"ville", nullptr},
                                                                       {"code_postal", nullptr},
                                                                       {"telephone", nullptr},
                                                                       {"email", nullptr}}));
}

TEST(SmallLists, VatAccountsUnitsPackagingsBillsOfMaterials) {
  const SageFixture sage(empty_sage());
  sage.exec(
      {"INSERT INTO F_TAXE (TA_Code, TA_Intitule, TA_Taux, TA_Sens, CG_Num) VALUES "
       "('V18', 'Collectée', 18, 0, '443100'), ('D18', 'Déductible', 18, 1, '445100')",
       "INSERT INTO P_UNITE (U_Intitule, U_NbUnite, cbIndice) VALUES "
       "('Pièce', 1, 1), ('Carton', 12, 2)",
       "INSERT INTO F_CONDITION (AR_Ref, CO_No, EC_Enumere, EC_Quantite) VALUES "
       "('A1', 1, 'Pack de 6', 6), ('A1', 2, 'Caisse', 24)",
       "INSERT INTO F_NOMENCLAT (AR_Ref, NO_RefDet, NO_Qte, NO_Type) VALUES "
       "('KIT', 'A1', 2, 0), ('BOX', 'A2', 1, 1)"});
  EXPECT_EQ(sage.read("sage/taux-tva"), (Json::array({{{"TA_Code", "D18"},
                                                       {"TA_Intitule", "Déductible"},
                                                       {"TA_Taux", "18.000000"},
                                                       {"TA_Sens", 1},
                                                       {"TA_CompteCollecte", nullptr},
                                                       {"TA_CompteDeductible", "445100"}},
                                                      {{"TA_Code", "V18"},
                                                       {"TA_Intitule", "Collectée"},
                                                       {"TA_Taux", "18.000000"},
                                                       {"TA_Sens", 0},
                                                       {"TA_CompteCollecte", "443100"},
                                                       {"TA_CompteDeductible", nullptr}}})));
  EXPECT_EQ(sage.read("sage/taux-tva", {{"search", "collect"}}).size(), 1U);
  EXPECT_EQ(sage.read("sage/unites-vente", {{"limit", 1}}),
            (Json::array({{{"U_Intitule", "Carton"}, {"U_Coeff", "12.000000"}}})));
  EXPECT_EQ(
      sage.read("sage/conditionnements", {{"search", "pack"}}),
      (Json::array({{{"EC_No", 1}, {"EC_Intitule", "Pack de 6"}, {"EC_Quantite", "6.000000"}}})));
  EXPECT_EQ(sage.read("sage/nomenclatures", {{"search", "A1"}}),
            (Json::array({{{"N_No", 1},
                           {"NO_RefCompose", "KIT"},
                           {"NO_RefComposant", "A1"},
                           {"NO_Qte", "2.000000"},
                           {"NO_Type", 0}}})));
}

TEST(WholeLists, CollaboratorsFamiliesDepots) {
  const SageFixture sage(empty_sage());
  sage.exec(
      {"INSERT INTO F_COLLABORATEUR (CO_No, CO_Nom, CO_Prenom, CO_Fonction, CO_Vendeur, "
       "CO_Caissier, CO_Acheteur, CO_Sommeil) VALUES "
       "(1, 'Zadi', 'Awa', 'Commerciale', 1, 1, 0, 0), "
       "(2, 'Kouassi', 'Marc', 'Caisse', 0, 1, 1, 0), "
       "(3, 'Kouassi', 'Ange', 'Achats', 0, 0, 1, 0), "
       "(4, 'Bamba', 'Ali', 'Comptable', 0, 0, 0, 0), "
       "(5, 'Assi', 'Eve', 'Partie', 1, 0, 0, 1)",
       "INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Intitule) VALUES "
       "('BOIS', 'Boissons'), ('VIDE', 'Aucune')",
       "INSERT INTO F_ARTICLE (AR_Ref, FA_CodeFamille, AR_PrixAch) VALUES "
       "('A1', 'BOIS', 10), ('A2', 'BOIS', 5), ('A3', NULL, 1)",
       "INSERT INTO F_DEPOT (DE_No, DE_Intitule, DE_Ville) VALUES "
       "(1, 'Principal', 'Abidjan'), (2, 'Annexe', NULL)",
       "INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto) VALUES "
       "('A1', 1, 2), ('A2', 1, 3), ('A3', 1, 0)"});
  const Json collaborators = sage.read("sage/collaborateurs");
  EXPECT_EQ(SageFixture::column(collaborators, "id"), (std::vector<Json>{4, 3, 2, 1}));
  EXPECT_EQ(SageFixture::column(collaborators, "sous_type"),
            (std::vector<Json>{"Comptable", "Acheteur", "Caissier", "Vendeur"}));

  EXPECT_EQ(sage.read("sage/familles"),
            (Json::array({{{"code", "VIDE"}, {"intitule", "Aucune"}, {"nb_articles", 0}},
                          {{"code", "BOIS"}, {"intitule", "Boissons"}, {"nb_articles", 2}}})));
  EXPECT_EQ(sage.read("sage/depots"), (Json::array({{{"numero", 2},
                                                     {"intitule", "Annexe"},
                                                     {"adresse", ""},
                                                     {"code_postal", ""},
                                                     {"ville", ""},
                                                     {"nb_articles", 0},
                                                     {"valeur_stock", "0.000000"}},
                                                    {{"numero", 1},
                                                     {"intitule", "Principal"},
                                                     {"adresse", ""},
                                                     {"code_postal", ""},
                                                     {"ville", "Abidjan"},
                                                     {"nb_articles", 3},
                                                     {"valeur_stock", "35.000000"}}})));
}

}  // namespace
}  // namespace bridge::test
