// Invoice conversion on documents held in memory.
#include "fne/invoice_conversion.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "tests/fne/memory_source.hpp"

#include <gtest/gtest.h>

namespace bridge::fne {
namespace {

// Builds one document row with quantities, prices and rates as decimal text, so conversion has to
// parse them. DL_MontantHT stays at 1.000000 whatever the quantity and price, so tax bases in
// these tests do not follow quantity × price.
Json article_line(int number, const char* qty, const char* price, Json extra = Json::object()) {
  Json line = {{"DL_Ligne", number},
               {"DL_No", 100 + number},
               {"AR_Ref", "ART1"},
               {"DL_Design", "Article un"},
               {"DL_Qte", qty},
               {"DL_PUHT", price},
               {"DL_MontantHT", "1.000000"},
               {"DL_CodeTaxe1", "C1"},
               {"DL_Taxe1", "18.000000"},
               {"DL_TypeTaux1", 0},
               {"DL_TNomencl", 0},
               {"DL_NoSousTotal", 0},
               {"DL_Remise01REM_Valeur", "0.000000"},
               {"DL_Remise01REM_Type", 0},
               {"AR_UniteVen", 0},
               {"AR_UniteVen_Libelle", nullptr}};
  // Keys in extra replace the defaults above, which is how tests set a discount without repeating
  // the row.
  line.update(extra);
  return line;
}

// GoogleTest creates a new fixture for each test, so changes to source_ and options_ do not leak
// between tests. Within one test they add up, which is why some tests reset a field before the
// next check.
class ConversionTest : public ::testing::Test {
 protected:
  // The default document is a plain sale: domain 0, type 6, equal gross and net totals and thus no
  // global discount. It has no lines, so a test must set source_.lines before it expects a
  // conversion to succeed.
  ConversionTest() {
    source_.header = {{"DO_Piece", "FA001"},
                      {"DO_Type", 6},
                      {"DO_Domaine", 0},
                      {"DO_Tiers", "C1"},
                      {"DO_TotalHT", "1000.000000"},
                      {"DO_TotalHTNet", "1000.000000"},
                      {"DO_TotalTTC", "1180.000000"},
                      {"DO_Devise", 0},
                      {"DO_Condition", 0},
                      {"DO_Regime", 0}};
    source_.client = {{"CT_Num", "C1"},
                      {"CT_Intitule", "Client"},
                      {"CT_Identifiant", ""},
                      {"informations_libres", Json::array()}};
  }
  // Returns the payload first and the metadata second.
  std::pair<Json, Json> convert(const ConversionRequest& request = {}) {
    return convert_invoice_to_fne(source_, options_, "FA001", request);
  }
  test::MemorySource source_;
  FneOptions options_;
};

TEST_F(ConversionTest, InvoiceTypeRules) {
  source_.lines = Json::array({article_line(1, "1", "100")});
  EXPECT_EQ(convert().first["invoiceType"], "sale");
  source_.header["DO_Domaine"] = 1;
  EXPECT_EQ(convert().first["invoiceType"], "purchase");
  // The domain goes back to 0 first, so that the document type alone explains the next result.
  source_.header["DO_Domaine"] = 0;
  source_.header["DO_Type"] = 5;
  EXPECT_EQ(convert().first["invoiceType"], "refund");
  source_.header["DO_Type"] = 3;
  EXPECT_EQ(convert().first["invoiceType"], "sale");
  source_.header["DO_Type"] = 6;
  // Type 6 becomes a refund once the total is negative. The line is negative too; a negative line
  // under a positive total is refused instead, as the next test shows.
  source_.header["DO_TotalTTC"] = "-10.000000";
  source_.lines = Json::array({article_line(1, "-1", "100")});
  EXPECT_EQ(convert().first["invoiceType"], "refund");
}

TEST_F(ConversionTest, FailuresNameTheDocument) {
  // Turns the outcome into text so that success and failure can be compared alike. The message is
  // copied into a std::string because the exception is gone once the handler ends.
  const auto message = [this](const ConversionRequest& request = {}) {
    try {
      convert(request);
    } catch (const BridgeError& e) {
      return std::string(e.what());
    }
    return std::string("pas d'erreur");
  };
  // The capture must exist before the conversion runs, or the logged error would be missed.
  log::Capture capture;
  EXPECT_EQ(message(), "Aucune ligne pour document FA001");
  EXPECT_TRUE(capture.contains("Erreur conversion FA001: Aucune ligne pour document FA001"));
  source_.lines = Json::array({article_line(1, "0", "100")});
  // The reader drops that line already: nothing is left to convert.
  EXPECT_EQ(message(), "Aucune ligne pour document FA001");
  // Row 2 is worth -1 × 100 = -100 while the document total stays positive, so it is a sale with a
  // negative line. The error gives DL_Ligne so the row can be found.
  source_.lines = Json::array({article_line(1, "2", "100"), article_line(2, "-1", "100")});
  EXPECT_EQ(message(),
            "Ligne négative dans la facture de vente FA001 (DL_Ligne=2): quantité × prix "
            "unitaire < 0");
  ConversionRequest refund;
  // The same rows convert once the request states a refund: the requested type overrides the one
  // deduced from the header and lifts the sign check.
  refund.invoice_type = "refund";
  EXPECT_EQ(message(refund), "pas d'erreur");
  // With no header the document is not found, whatever lines remain. The type in the message comes
  // from the request, and reads None when none was given.
  source_.header = nullptr;
  ConversionRequest typed;
  typed.do_type = 7;
  EXPECT_EQ(message(typed), "Document FA001 (type=7) introuvable");
  EXPECT_EQ(message(), "Document FA001 (type=None) introuvable");
}

// The kind says how the discount value is read: 0 is an amount for the whole line, 1 a percentage,
// 2 an amount per unit. Whichever is given, the item carries both a rate and an amount.
TEST_F(ConversionTest, LineDiscountKinds) {
  const auto item = [this](const char* qty, const char* price, const char* value, int kind) {
    // The result is dereferenced without a check, so rows passed here must be ones that yield an
    // item.
    return *convert_line_to_fne(
        options_, article_line(1, qty, price,
                               {{"DL_Remise01REM_Valeur", value}, {"DL_Remise01REM_Type", kind}}));
  };
  // 100 off a line of 2 × 500 = 1000 gives a rate of 10 %.
  Json amount_kind = item("2", "500", "100", 0);
  EXPECT_EQ(amount_kind["discount"], 10.0);
  EXPECT_EQ(amount_kind["discount_amount"], 100.0);
  // Credit-note line: the rate is taken on absolute values, so it is kept.
  Json negative = item("-2", "500", "100", 0);
  EXPECT_EQ(negative["quantity"], 2.0);
  EXPECT_EQ(negative["discount_amount"], 100.0);
  EXPECT_EQ(negative["discount"], 10.0);
  Json percent = item("3", "333.335", "12.5", 1);
  EXPECT_EQ(percent["amount"], 333.33);  // 333.335 is just below the tie in binary
  EXPECT_EQ(percent["discount"], 12.5);
  EXPECT_EQ(percent["discount_amount"], 125.0);
  // 25 off each of 4 units makes 100, or 10 % of 4 × 250 = 1000. The quantity's sign is dropped
  // before multiplying, otherwise the amount would come out as -100.
  Json per_unit = item("-4", "250", "25", 2);
  EXPECT_EQ(per_unit["discount_amount"], 100.0);
  EXPECT_EQ(per_unit["discount"], 10.0);
}

TEST_F(ConversionTest, CustomerFields) {
  source_.lines = Json::array({article_line(1, "1", "100")});
  const struct {
    const char* phone;
    const char* expected;
  } phones[] = {
      {"+225 07 12 34 56 78", "0712345678"}, {"123", "0000000123"}, {"N/A", "0700000000"}};
  // Phones are reduced to ten digits: the country prefix falls off because the last ten are kept,
  // short numbers are padded with zeros on the left, and text without digits gives the fallback
  // number.
  for (const auto& p : phones) {
    source_.client["CT_Telephone"] = p.phone;
    EXPECT_EQ(convert().first["clientPhone"], p.expected);
  }
  ConversionRequest b2b;
  b2b.template_code = "b2b";  // upper-cased before the tax-number check
  // B2B needs a tax number, and this client's is empty, so the template falls back to B2C rather
  // than failing.
  auto [payload, meta] = convert(b2b);
  EXPECT_EQ(payload["template"], "B2C");
  EXPECT_EQ(payload["clientNcc"], "");
  source_.client["CT_Identifiant"] = " CI-99 ";
  EXPECT_EQ(convert(b2b).first["template"], "B2B");
  EXPECT_EQ(convert(b2b).first["clientNcc"], "CI-99");

  source_.client = nullptr;
  // The fallback is a JSON number here and must come out as 700, neither padded to ten digits nor
  // turned into text.
  options_.client_fallback_phone = 700;
  source_.header["DO_Regime"] = 3;
  std::tie(payload, meta) = convert(b2b);
  EXPECT_EQ(payload["template"], "B2C");
  EXPECT_EQ(payload["clientPhone"], 700);  // fallbacks as set, without a customer
  EXPECT_EQ(payload["clientCompanyName"], "CLIENT");
  EXPECT_EQ(payload["clientRegime"], "3");
  EXPECT_EQ(meta["client_address"], "");
}

TEST_F(ConversionTest, RegimeFromHeaderFreeInformation) {
  source_.lines = Json::array({article_line(1, "1", "100")});
  // The value under the bare REGIME label is not picked, the blank one is passed over, and the
  // third is used after trimming.
  source_.header_infos = Json::parse(R"([{"intitule": "REGIME", "valeur": "x"},
      {"intitule": " Régime fiscal ", "valeur": ""}, {"intitule": "Régime TVA", "valeur": " RNI "}])");
  EXPECT_EQ(convert().first["clientRegime"], "RNI");
  // With this flag set the conversion still completes, and the regime comes from DO_Regime as
  // text.
  source_.fail_header_infos = true;
  source_.header["DO_Regime"] = 2;
  EXPECT_EQ(convert().first["CT_Regime"], "2");
}

// Rows 1 and 2 agree on article, price and discount, so they merge; row 3 differs in price and
// stays apart. Merged quantity is 2 + 3 = 5, discount 20 + 30 = 50, and montant 500 - 50 = 450.
TEST_F(ConversionTest, MergeOfIdenticalItems) {
  const Json discount = {{"DL_Remise01REM_Valeur", "10.000000"}, {"DL_Remise01REM_Type", 1}};
  source_.lines =
      Json::array({article_line(1, "2", "100", discount), article_line(2, "3", "100", discount),
                   article_line(3, "1", "120", discount)});
  const Json items = convert().first["items"];
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[0]["quantity"], 5.0);
  EXPECT_EQ(items[0]["discount"], 10.0);
  EXPECT_EQ(items[0]["discount_amount"], 50.0);
  EXPECT_EQ(items[0]["montant"], 450.0);
  EXPECT_EQ(items[0]["source_dl_lignes"], Json::array({1, 2}));
  EXPECT_EQ(items[0]["all_taxes"][0]["base"], 2.0);  // 1.0 + 1.0 from the two rows
  EXPECT_EQ(items[1]["amount"], 120.0);
  // The unmerged item has no montant key, so readers of items must not assume it is there.
  EXPECT_FALSE(items[1].contains("montant"));
}

// The pair holds the rate, then the amount. A missing net total means no discount, not a full one.
// Negative totals are compared by size: 3000 - 2000 = 1000, and 1000 / 3000 rounds to 33.33.
TEST_F(ConversionTest, GlobalDiscount) {
  EXPECT_EQ(global_discount(Json{{"DO_TotalHT", "10000"}, {"DO_TotalHTNet", "9000"}}),
            (std::pair<double, double>(10.0, 1000.0)));
  EXPECT_EQ(global_discount(Json{{"DO_TotalHT", "10000"}, {"DO_TotalHTNet", nullptr}}),
            (std::pair<double, double>(0.0, 0.0)));
  EXPECT_EQ(global_discount(Json{{"DO_TotalHT", "-3000"}, {"DO_TotalHTNet", "-2000"}}),
            (std::pair<double, double>(33.33, 1000.0)));
}

// Sections follow a fixed order: the caller's text, client regime and information, header text,
// header information, line information, text lines. Repeats are dropped, so the second "Merci" and
// "Lot: L1" vanish. Regime labels in the free information are left out, null values are skipped,
// and an empty label or a line comment gives its value alone.
TEST_F(ConversionTest, CommercialMessageSections) {
  source_.client["CT_Regime"] = "RSI";
  source_.client["informations_libres"] = Json::parse(
      R"([{"intitule": "Régime", "valeur": "RSI"}, {"intitule": "Zone", "valeur": "Nord"}])");
  source_.header_text = "  Merci  ";
  source_.header_infos = Json::parse(
      R"([{"intitule": "BON_COMMANDE", "valeur": " BC-9 "}, {"intitule": "REGIME", "valeur": "y"},
          {"intitule": "Vide", "valeur": null}, {"intitule": "", "valeur": "seul"}])");
  source_.line_infos = Json::parse(
      R"([{"intitule": "Lot", "valeur": "L1"}, {"intitule": "Lot", "valeur": "L1"},
          {"intitule": "Commentaire ligne", "valeur": "Fragile"}])");
  source_.text_lines = Json::parse(R"([{"DL_Ligne": 4, "DL_Design": " Merci "}])");
  EXPECT_EQ(build_commercial_message(source_, "FA001", 6, source_.client, " Bonjour "),
            "Bonjour | Régime Fiscal: RSI | Zone: Nord | Merci | BON_COMMANDE: BC-9 | seul | "
            "Lot: L1 | Fragile");
  // The 250 limit includes the dots: 247 characters of text are kept, then "..." is appended.
  source_.header_text = std::string(300, 'x');
  const std::string cut = build_commercial_message(source_, "FA001", 6, nullptr);
  EXPECT_EQ(cut.size(), 250U);
  EXPECT_EQ(cut.substr(247), "...");
}

}  // namespace
}  // namespace bridge::fne
