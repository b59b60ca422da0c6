#include "writes/catalog_writes.hpp"

#include "tests/writes/document_writes_fixture.hpp"

#include <gtest/gtest.h>

namespace bridge::test {
namespace {

class Catalog : public DocumentWrites {
 protected:
  Catalog() {
    sage_.exec({"INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Intitule) VALUES ('BOIS', 'Boissons')",
                "INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, CT_Ville, CT_EMail) VALUES "
                "('C001', 'Client un', 0, 'Abidjan', 'c@x.ci'), ('F001', 'Fourni', 1, 'Bouaké', "
                "NULL)"});
  }
  Json articles(const std::string& method, Json payload, std::string record = {}) const {
    Json params{{"payload", std::move(payload)}};
    if (!record.empty()) params["_record_id"] = record;
    return writes::_w_articles(sage_.sql, method, params);
  }
  Json accounts(const std::string& method, int ct_type, Json payload,
                std::string record = {}) const {
    Json params{{"payload", std::move(payload)}};
    if (!record.empty()) params["_record_id"] = record;
    return writes::_w_comptet(sage_.sql, method, params, ct_type);
  }
  Json article(std::string_view ref) const {
    const Json found = sage_.sql._exec(
        "SELECT AR_Ref, AR_Design, FA_CodeFamille, AR_PrixAch, AR_PrixVen, AR_UniteVen, "
        "AR_CodeBarre, AR_SuiviStock, AR_Type, AR_PoidsNet, AR_PoidsBrut, AR_Sommeil "
        "FROM F_ARTICLE WHERE AR_Ref = ?",
        {std::string(ref)});
    return found.empty() ? Json() : found.front();
  }
  Json account(std::string_view num) const {
    const Json found = sage_.sql._exec(
        "SELECT CT_Num, CT_Intitule, CT_Type, CT_Adresse, CT_Ville, CT_CodePostal, CT_Pays, "
        "CT_Telephone, CT_EMail, CT_Siret, CT_Sommeil FROM F_COMPTET WHERE CT_Num = ?",
        {std::string(num)});
    return found.empty() ? Json() : found.front();
  }
};

TEST_F(Catalog, ArticleCreationChecksTheFamilyAndFillsZeros) {
  EXPECT_EQ(error_of([&] {
              articles("POST", {{"AR_Ref", "X1"}, {"AR_Design", "Eau"}, {"FA_CodeFamille", "ZZ"}});
            }),
            "Famille d'article inconnue dans Sage : ZZ");
  EXPECT_EQ(error_of([&] {
              articles("POST", {{"AR_Ref", " "}, {"AR_Design", "Eau"}});
            }),
            "AR_Ref, AR_Design et FA_CodeFamille sont requis");
  EXPECT_EQ(error_of([&] {
              articles("POST", {{"AR_Ref", "X1"},
                                {"AR_Design", "Eau"},
                                {"FA_CodeFamille", "BOIS"},
                                {"AR_UniteVen", "1.5"}});
            }),
            error_of([] { read_int(Json("1.5")); }));
  EXPECT_TRUE(article("X1").is_null()) << "nothing written by a refusal";

  EXPECT_EQ(articles("POST", {{"AR_Ref", " EAU1 "},
                              {"AR_Design", " Eau 1,5 L "},
                              {"FA_CodeFamille", " BOIS "},
                              {"AR_PrixVen", "250.5"},
                              {"AR_UniteVen", 2.9}}),
            (Json{{"created", "EAU1"}}));
  EXPECT_EQ(article("EAU1"), (Json{{"AR_Ref", "EAU1"},
                                   {"AR_Design", "Eau 1,5 L"},
                                   {"FA_CodeFamille", "BOIS"},
                                   {"AR_PrixAch", "0.000000"},
                                   {"AR_PrixVen", "250.500000"},
                                   {"AR_UniteVen", 2},
                                   {"AR_CodeBarre", ""},
                                   {"AR_SuiviStock", 0},
                                   {"AR_Type", 0},
                                   {"AR_PoidsNet", "0.000000"},
                                   {"AR_PoidsBrut", "0.000000"},
                                   {"AR_Sommeil", 0}}));
  // A reference that exists is refused by the database.
  EXPECT_THROW(
      articles("POST", {{"AR_Ref", "EAU1"}, {"AR_Design", "Bis"}, {"FA_CodeFamille", "BOIS"}}),
      std::exception);
}

TEST_F(Catalog, ArticleChangeSetsOnlyTheGivenColumns) {
  articles(
      "POST",
      {{"AR_Ref", "EAU1"}, {"AR_Design", "Eau"}, {"FA_CodeFamille", "BOIS"}, {"AR_PrixAch", 100}});
  EXPECT_EQ(articles("PUT", {{"AR_PrixVen", 1500}}, "EAU1"), (Json{{"updated", "EAU1"}}));
  Json row = article("EAU1");
  EXPECT_EQ(row["AR_PrixVen"], "1500.000000");
  EXPECT_EQ(row["AR_PrixAch"], "100.000000");
  EXPECT_EQ(row["AR_Design"], "Eau");

  // The key field of the payload names the record when the path has none; a
  // null value empties a text column.
  articles("PUT", {{"AR_Ref", " EAU1 "}, {"AR_Design", nullptr}, {"AR_Sommeil", "1"}});
  row = article("EAU1");
  EXPECT_EQ(row["AR_Design"], "");
  EXPECT_EQ(row["AR_Sommeil"], 1);

  const struct {
    Json payload;
    std::string record;
    const char* error;
  } refusals[] = {
      {{{"FA_CodeFamille", ""}}, "EAU1", "Famille d'article inconnue dans Sage : "},
      {{{"FA_CodeFamille", "ZZ"}}, "EAU1", "Famille d'article inconnue dans Sage : ZZ"},
      {{{"AR_Inconnu", 1}}, "EAU1", "Aucun champ article à modifier"},
      {{{"AR_PrixVen", 3}}, "", "AR_Ref requis pour la mise à jour"},
      {{{"AR_Ref", nullptr}, {"AR_PrixVen", 3}}, "", "AR_Ref requis pour la mise à jour"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(error_of([&] { articles("PUT", c.payload, c.record); }), c.error) << c.payload;
  }
  EXPECT_EQ(error_of([&] { articles("PATCH", Json::object()); }),
            "Méthode PATCH non supportée pour articles");
}

TEST_F(Catalog, ArticleStillInUseIsKept) {
  articles("POST", {{"AR_Ref", "EAU1"}, {"AR_Design", "Eau"}, {"FA_CodeFamille", "BOIS"}});
  articles("POST", {{"AR_Ref", "JUS1"}, {"AR_Design", "Jus"}, {"FA_CodeFamille", "BOIS"}});
  articles("POST", {{"AR_Ref", "LOT1"}, {"AR_Design", "Lot"}, {"FA_CodeFamille", "BOIS"}});
  sage_.exec(
      {"INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, DO_Piece, DL_Ligne, DL_No, AR_Ref, "
       "PF_Num) VALUES (0, 6, 'FA1', 1000, 1, 'EAU1', ''), (0, 6, 'FA1', 2000, 2, 'EAU1', "
       "'')",
       "INSERT INTO F_NOMENCLAT (AR_Ref, NO_RefDet, NO_Qte) VALUES ('LOT1', 'JUS1', 6)"});
  EXPECT_EQ(error_of([&] { articles("DELETE", Json::object(), "EAU1"); }),
            "Impossible de supprimer : l'article est lié à 2 ligne(s) de document.");
  EXPECT_EQ(error_of([&] { articles("DELETE", Json::object(), "JUS1"); }),
            "Impossible de supprimer : l'article est lié à 1 nomenclature(s) où il est "
            "composant.");
  EXPECT_FALSE(article("EAU1").is_null());
  EXPECT_FALSE(article("JUS1").is_null());
  EXPECT_EQ(error_of([&] { articles("DELETE", Json::object()); }),
            "AR_Ref requis pour la suppression");

  EXPECT_EQ(articles("DELETE", {{"AR_Ref", "LOT1"}}), (Json{{"deleted", "LOT1"}}));
  EXPECT_TRUE(article("LOT1").is_null());
}

TEST_F(Catalog, AccountsCreateChangeAndDelete) {
  EXPECT_EQ(error_of([&] {
              accounts("POST", 0, {{"CT_Num", "C002"}});
            }),
            "CT_Num et CT_Intitule sont requis");
  EXPECT_EQ(accounts("POST", 0,
                     {{"CT_Num", " C002 "},
                      {"CT_Intitule", " Client deux "},
                      {"CT_Ville", "Yamoussoukro"},
                      {"CT_Email", "d@x.ci"},
                      {"CT_Pays", nullptr}}),
            (Json{{"created", "C002"}}));
  EXPECT_EQ(account("C002"), (Json{{"CT_Num", "C002"},
                                   {"CT_Intitule", "Client deux"},
                                   {"CT_Type", 0},
                                   {"CT_Adresse", ""},
                                   {"CT_Ville", "Yamoussoukro"},
                                   {"CT_CodePostal", ""},
                                   {"CT_Pays", nullptr},
                                   {"CT_Telephone", ""},
                                   {"CT_EMail", "d@x.ci"},
                                   {"CT_Siret", ""},
                                   {"CT_Sommeil", 0}}));

  // A change sets the eight columns at once: what the payload lacks is emptied.
  EXPECT_EQ(accounts("PUT", 0, {{"CT_Telephone", "0707"}}, "C001"), (Json{{"updated", "C001"}}));
  const Json changed = account("C001");
  EXPECT_EQ(changed["CT_Telephone"], "0707");
  EXPECT_EQ(changed["CT_Intitule"], "");
  EXPECT_EQ(changed["CT_Ville"], "");
  EXPECT_EQ(changed["CT_EMail"], "");
  EXPECT_EQ(error_of([&] { accounts("PUT", 1, Json::object()); }),
            "CT_Num requis pour mise à jour fournisseur");
  EXPECT_EQ(error_of([&] { accounts("GET", 1, Json::object()); }),
            "Méthode GET non supportée pour fournisseurs");

  // A supplier with a document, and a customer with an accounting entry, stay.
  sage_.exec(
      {"INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Tiers) VALUES "
       "(1, 16, 'FF1', ' F001 ')",
       "INSERT INTO F_ECRITUREC (JO_Num, EC_No, CT_Num) VALUES ('VTE', 1, 'C002')"});
  EXPECT_EQ(error_of([&] { accounts("DELETE", 1, Json::object(), "F001"); }),
            "Impossible de supprimer : ce fournisseur a 1 document(s) lié(s).");
  EXPECT_EQ(error_of([&] {
              accounts("DELETE", 0, {{"CT_Num", "C002"}});
            }),
            "Impossible de supprimer : ce client a 1 écriture(s) comptable(s) liée(s).");
  EXPECT_EQ(error_of([&] { accounts("DELETE", 0, Json::object()); }),
            "CT_Num requis pour suppression client");

  // Through the other kind's endpoint nothing matches, and the answer says deleted.
  EXPECT_EQ(accounts("DELETE", 1, Json::object(), "C001"), (Json{{"deleted", "C001"}}));
  EXPECT_FALSE(account("C001").is_null());
  EXPECT_EQ(accounts("DELETE", 0, Json::object(), "C001"), (Json{{"deleted", "C001"}}));
  EXPECT_TRUE(account("C001").is_null());
}

TEST_F(Catalog, EveryWriteIsRefusedOnAReadOnlySource) {
  ClientSettings replica = sage_.settings;
  replica.bridge_source_mode = "replica";
  const sql::SqlAccess readonly(replica);
  ASSERT_TRUE(readonly._is_source_readonly());
  const Json del{{"_record_id", "C001"}, {"payload", Json::object()}};
  EXPECT_THROW(writes::_w_clients(readonly, "DELETE", del), BridgeError);
  EXPECT_THROW(writes::_w_articles(readonly, "DELETE", {{"_record_id", "X"}}), BridgeError);
  EXPECT_THROW(writes::_w_fournisseurs(readonly, "POST",
                                       {{"payload", {{"CT_Num", "F9"}, {"CT_Intitule", "F"}}}}),
               BridgeError);
  EXPECT_FALSE(account("C001").is_null());
}

}  // namespace
}  // namespace bridge::test
