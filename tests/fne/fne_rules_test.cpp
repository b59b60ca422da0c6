// Options, text cleaning, line filter and the classification and tax rules.
#include "fne/fne_rules.hpp"
#include "fne/fne_options.hpp"
#include "fne/line_filter.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"

#include <gtest/gtest.h>

namespace bridge::fne {
namespace {

TEST(FneOptions, SetOptionsRules) {
  FneOptions untouched;
  set_options(untouched, Json::object());
  EXPECT_EQ(untouched.auto_currency_from_db, 1);
  EXPECT_EQ(untouched.force_template, "auto");

  FneOptions o;
  set_options(o, Json{{"zero_vat_default_code", "tvad"},
                      {"gov_keywords", " ministere , ,etat "},
                      {"rounding_qty_decimals", 0},
                      {"rounding_amount_decimals", "4"},
                      {"seller_name", 12},
                      {"payment_map_json", R"({"wave": "Mobile-Money"})"},
                      {"currency_map_json", "{not json"}});
  EXPECT_EQ(o.zero_vat_default_code, "TVAD");
  EXPECT_EQ(o.force_template, "AUTO");
  EXPECT_EQ(o.gov_keywords, (std::vector<std::string>{"MINISTERE", "ETAT"}));
  EXPECT_EQ(o.rounding_qty_decimals, 3);
  EXPECT_EQ(o.rounding_amount_decimals, 4);
  EXPECT_EQ(o.seller_name, Json(12));     // used unchanged
  EXPECT_EQ(o.auto_currency_from_db, 0);  // a non-empty map without the key
  EXPECT_EQ(o.payment_map, Json::parse(R"({"wave": "Mobile-Money"})"));
  EXPECT_EQ(o.currency_map, Json::object());

  FneOptions other;
  set_options(other, Json{{"zero_vat_default_code", "TVAX"}, {"auto_currency_from_db", "1"}});
  EXPECT_EQ(other.zero_vat_default_code, "TVAC");
  EXPECT_EQ(other.auto_currency_from_db, 1);

  // An unreadable rounding stops the application: it and what follows keep their values.
  FneOptions stopped;
  set_options(stopped, Json{{"force_template", "b2b"},
                            {"rounding_qty_decimals", "x"},
                            {"rounding_amount_decimals", 5},
                            {"currency_map_json", R"({"2": "EUR"})"}});
  EXPECT_EQ(stopped.force_template, "B2B");
  EXPECT_EQ(stopped.rounding_qty_decimals, 3);
  EXPECT_EQ(stopped.rounding_amount_decimals, 2);
  EXPECT_TRUE(stopped.currency_map.empty());
}

TEST(FneCleanString, Examples) {
  EXPECT_EQ(_clean_string("a<br/>b<Br>c\n\n d"), "a bc d");
  EXPECT_EQ(_clean_string("x<BR >y<br   />z"), "x y z");
  EXPECT_EQ(_clean_string(" <b>gras</b>\r\n\t fin\u00a0 "), "gras fin");
  EXPECT_EQ(_clean_string(nullptr), "");
  EXPECT_EQ(_clean_string(42), "42");
  const std::string long_text(300, 'a');
  EXPECT_EQ(_clean_string(long_text, 250), std::string(247, 'a') + "...");
  EXPECT_EQ(_clean_string(std::string(250, 'a'), 250), std::string(250, 'a'));
  // Characters, not bytes.
  std::string accents;
  for (int i = 0; i < 10; ++i) accents += "é";
  EXPECT_EQ(_clean_string(accents, 5), "éé...");
  EXPECT_EQ(_clean_string(accents, 10), accents);
}

TEST(FneLineFilter, ExclusionRules) {
  const auto line = [](Json fields) {
    Json base = {{"AR_Ref", "ART"},         {"DL_Design", "Article"},       {"DL_Qte", "1.000000"},
                 {"DL_PUHT", "100.000000"}, {"DL_MontantHT", "100.000000"}, {"DL_TNomencl", 0},
                 {"DL_NoSousTotal", 0}};
    base.update(fields);
    return base;
  };
  const struct {
    Json fields;
    std::optional<std::string> reason;
  } cases[] = {
      {Json::object(), std::nullopt},
      {{{"DL_TNomencl", 1}, {"DL_Qte", "0.000000"}}, "ligne_nomenclature"},
      {{{"DL_NoSousTotal", 3}}, "ligne_sous_total"},
      {{{"AR_Ref", nullptr}, {"DL_Design", "Transport"}, {"DL_PUHT", "5000.000000"}}, std::nullopt},
      {{{"AR_Ref", " "},
        {"DL_Design", "Transport"},
        {"DL_Qte", "0"},
        {"DL_PUHT", 0},
        {"DL_MontantHT", nullptr}},
       "ligne_texte"},
      {{{"AR_Ref", ""}, {"DL_Design", ""}, {"DL_Qte", "0"}, {"DL_PUHT", 0}, {"DL_MontantHT", 0}},
       "ligne_sans_article_qte_nulle"},
      {{{"AR_Ref", ""}, {"DL_Qte", "0"}}, "ligne_sans_article_qte_nulle"},
      {{{"DL_Qte", "0.000000"}}, "ligne_article_qte_nulle"},
      {{{"DL_Qte", "2"}, {"DL_PUHT", "0"}, {"DL_MontantHT", "0"}}, "ligne_article_montants_nuls"},
      {{{"DL_Qte", "2"}, {"DL_PUHT", "0"}, {"DL_MontantHT", "10"}}, std::nullopt},
      {{{"DL_Qte", "-2.000000"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(_get_line_exclusion_reason(line(c.fields)), c.reason) << c.fields.dump();
  }
}

TEST(FneLineFilter, OneWarningCountsAllAndDescribesTen) {
  Json rows = Json::array();
  for (int i = 1; i <= 12; ++i)
    rows.push_back({{"DL_Ligne", i}, {"AR_Ref", nullptr}, {"DL_Qte", 0}});
  rows.push_back({{"DL_Ligne", 13}, {"AR_Ref", "A"}, {"DL_Qte", 1}, {"DL_PUHT", 1}});
  log::Capture capture;
  const Json kept = filter_document_lines("FA001", rows);
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_EQ(kept[0]["DL_Ligne"], 13);
  EXPECT_TRUE(capture.contains(
      "[FNE FILTER] FA001: 12 ligne(s) Sage exclue(s) avant conversion | DL_Ligne=1 AR_Ref= "
      "raison=ligne_sans_article_qte_nulle ; DL_Ligne=2"));
  EXPECT_TRUE(capture.contains("DL_Ligne=10 AR_Ref= raison=ligne_sans_article_qte_nulle"));
  EXPECT_FALSE(capture.contains("DL_Ligne=11"));
}

TEST(FneRules, Template) {
  FneOptions o;
  const Json ministry = {{"CT_Intitule", "Ministere de la Sante"}, {"CT_Identifiant", "CI123"}};
  const Json company = {{"CT_Intitule", "SOCIETE X"}, {"CT_Identifiant", " CI123 "}};
  EXPECT_EQ(determine_template(o, company, Json{{"DO_Devise", 2}}), "B2F");
  EXPECT_EQ(determine_template(o, company, Json{{"DO_Devise", 0}}), "B2B");
  EXPECT_EQ(determine_template(o, nullptr), "B2C");
  EXPECT_EQ(determine_template(o, ministry), "B2G");
  EXPECT_EQ(determine_template(o, Json{{"CT_Intitule", "X"}, {"CT_Identifiant", "0"}}), "B2C");
  o.force_template = "b2g";
  EXPECT_EQ(determine_template(o, company), "B2G");
}

TEST(FneRules, PaymentMethods) {
  FneOptions o;
  const auto sage = [&o](const char* label) {
    return get_payment_method_from_info(o, Json{{"DR_TypeRegl", 1}, {"DR_Libelle", label}},
                                        std::nullopt);
  };
  EXPECT_EQ(sage("Virement bancaire"), "transfer");
  EXPECT_EQ(sage("Espèces"), "cash");
  EXPECT_EQ(sage("COMMISSION"), "mobile-money");
  EXPECT_EQ(sage("Orange Money"), "cash");
  EXPECT_EQ(sage("CB VIREMENT"), "card");
  EXPECT_EQ(sage("Chèque"), "check");
  EXPECT_EQ(sage("Paiement Wave"), "cash");
  EXPECT_EQ(get_payment_method_from_info(o, nullptr, std::nullopt), "cash");
  EXPECT_EQ(get_payment_method_from_info(o, Json{{"DR_Libelle", nullptr}}, "Crédit 30 j"),
            "deferred");
  o.payment_map = Json::parse(R"({"": "card", "wave": "Mobile-Money"})");
  EXPECT_EQ(sage("Paiement Wave"), "mobile-money");

  EXPECT_EQ(normalise_caller_payment_method("Orange Money"), "mobile-money");
  EXPECT_EQ(normalise_caller_payment_method("card"), "card");
  EXPECT_EQ(normalise_caller_payment_method("Mobile-Money"), "mobile-money");
  EXPECT_EQ(normalise_caller_payment_method("bitcoin"), "bitcoin");
  EXPECT_EQ(normalise_caller_payment_method(""), std::nullopt);
  EXPECT_EQ(payment_label("transfer"), "VIREMENT BANCAIRE");
  EXPECT_EQ(payment_label("bitcoin"), "BITCOIN");
}

TEST(FneRules, TaxCodes) {
  FneOptions o;
  const auto code = [&o](Json line) { return get_taxes_for_line(o, line)[0].get<std::string>(); };
  EXPECT_EQ(code({{"DL_CodeTaxe1", "tva18"}}), "TVA");
  EXPECT_EQ(code({{"DL_CodeTaxe1", "TVA9"}}), "TVAB");
  EXPECT_EQ(code({{"DL_CodeTaxe1", "TVA10"}}), "TVAC");
  EXPECT_EQ(code({{"DL_CodeTaxe1", "B"}}), "TVAB");
  EXPECT_EQ(code({{"DL_CodeTaxe1", "tvad"}}), "TVAD");
  EXPECT_EQ(code({{"DL_CodeTaxe1", ""}, {"DL_Taxe1", "18.000000"}, {"DL_TypeTaux1", 0}}), "TVA");
  EXPECT_EQ(code({{"DL_CodeTaxe1", nullptr}, {"DL_Taxe1", "5.500000"}, {"DL_TypeTaux1", 0}}),
            "TVA");
  // Amount kind: 90 on 1000 is 9 %.
  EXPECT_EQ(code({{"DL_Taxe1", "90"}, {"DL_TypeTaux1", 1}, {"DL_MontantHT", "1000"}}), "TVAB");
  EXPECT_EQ(code({{"DL_Taxe1", "0"}, {"DL_TypeTaux1", 0}}), "TVAC");
  EXPECT_EQ(code({{"DL_Taxe1", "7"}, {"DL_TypeTaux1", 3}}), "TVAC");  // unknown kind: rate 0
  o.zero_vat_default_code = "TVAD";
  EXPECT_EQ(code({{"DL_Taxe1", "0"}, {"DL_TypeTaux1", 0}}), "TVAD");
}

TEST(FneRules, DetailedAndAdditionalTaxes) {
  const Json line = {{"DL_MontantHT", "1000.000000"},    {"DL_CodeTaxe1", "C1"},
                     {"DL_Taxe1", "18.000000"},          {"DL_TypeTaux1", 0},
                     {"DL_Taxe1_Libelle", " TVA 18 % "}, {"DL_CodeTaxe2", "ts"},
                     {"DL_Taxe2", "2.000000"},           {"DL_TypeTaux2", 0},
                     {"DL_Taxe2_Libelle", nullptr},      {"DL_CodeTaxe3", ""},
                     {"DL_Taxe3", "15.000000"},          {"DL_TypeTaux3", 1}};
  EXPECT_EQ(get_all_taxes_detailed(line), Json::parse(R"([
    {"code": "C1", "label": "TVA 18 %", "rate": 18.0, "base": 1000.0, "amount": 180.0},
    {"code": "TS", "label": "TS", "rate": 2.0, "base": 1180.0, "amount": 23.6},
    {"code": "TAXE3", "label": "TAXE3", "rate": 1.5, "base": 1000.0, "amount": 15.0}])"));
  EXPECT_EQ(get_custom_taxes_for_line(line), Json::parse(R"([
    {"name": "TS", "amount": 2.0}, {"name": "TAXE3", "amount": 15.0}])"));

  const Json header = {{"DO_TotalHT", "10000.000000"},
                       {"DO_TotalHTNet", "9000.000000"},
                       {"DO_CodeTaxe1", "TVA"},
                       {"DO_Taxe1", "18"},
                       {"DO_TypeTaux1", 0},
                       {"DO_CodeTaxe2", nullptr},
                       {"DO_Taxe2", "2.5"},
                       {"DO_TypeTaux2", 0},
                       {"DO_CodeTaxe3", "timb"},
                       {"DO_Taxe3", "100"},
                       {"DO_TypeTaux3", 1}};
  EXPECT_EQ(get_custom_taxes_global(header), Json::parse(R"([
    {"name": "TAXE2", "amount": 2.5, "rate": 2.5, "type": 0, "calculated_amount": 225.0},
    {"name": "TIMB", "amount": 100.0, "rate": 0.0, "type": 1, "calculated_amount": 100.0}])"));
  EXPECT_TRUE(_is_standard_vat_code(" tva18 "));
  EXPECT_TRUE(_is_standard_vat_code("d"));
  EXPECT_FALSE(_is_standard_vat_code("TS"));
}

TEST(FneRules, CurrencyAndUnit) {
  using Pair = std::pair<std::string, double>;
  FneOptions o;
  const Json header = {{"DO_Devise", 2}, {"DO_Cours", "655.957000"}};
  EXPECT_EQ(get_foreign_currency_info(o, "B2B", "EUR", header), Pair("", 0));
  EXPECT_EQ(get_foreign_currency_info(o, "B2F", std::nullopt, header), Pair("", 0));
  EXPECT_EQ(get_foreign_currency_info(o, "B2F", "usd", header), Pair("USD", 607.8));
  EXPECT_EQ(get_foreign_currency_info(o, "B2F", "XAF", header), Pair("XAF", 1.0));
  o.currency_map = Json{{"2", "EUR"}};
  EXPECT_EQ(get_foreign_currency_info(o, "B2F", "USD", header), Pair("EUR", 655.957));
  o.auto_currency_from_db = 0;
  EXPECT_EQ(get_foreign_currency_info(o, "B2F", "USD", header), Pair("USD", 607.8));

  EXPECT_EQ(_resolve_unit(" Kg "), "Kg");
  EXPECT_EQ(_resolve_unit(8), "carton");
  EXPECT_EQ(_resolve_unit(13.7), "fût");
  EXPECT_EQ(_resolve_unit(20), "Unité");
  EXPECT_EQ(_resolve_unit("0"), "Unité");
  EXPECT_EQ(_resolve_unit(nullptr), "Unité");
}

}  // namespace
}  // namespace bridge::fne
