// Payload validation and cleaning, refund allocation and its matching key.
#include "fne/fne_errors.hpp"
#include "fne/fne_refund_allocation.hpp"
#include "fne/payload_checks.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace bridge::fne {
namespace {

// Baseline payload that validation accepts, so a test can break one thing and see which rule
// answers. The template and paymentMethod values are in the opposite case to their normalised
// form, which lets a test see them change. The text is parsed again on each call, so edits to one
// payload cannot reach the next case.
Json valid_payload() {
  return Json::parse(R"({
    "invoiceType": "sale", "paymentMethod": "CASH", "template": "b2c", "isRne": false,
    "rne": null, "clientCompanyName": "Client", "clientPhone": "0700000000",
    "clientEmail": "a@b.ci", "clientNcc": "", "pointOfSale": "PDV", "establishment": "Siège",
    "foreignCurrency": "", "foreignCurrencyRate": 0.0,
    "items": [{"taxes": ["TVA"], "customTaxes": [], "reference": "A", "description": "Article",
               "quantity": 1.0, "amount": 100.0, "discount": 0.0, "measurementUnit": "pcs"}],
    "customTaxes": [], "discount": 0.0})");
}

// Validation edits its argument in place rather than returning a copy, so the checks read the same
// object that was passed in. Code that runs after it can rely on the normalised case.
TEST(FneValidation, ValidPayloadIsNormalised) {
  Json payload = valid_payload();
  _validate_invoice_data(payload);
  EXPECT_EQ(payload["template"], "B2C");
  EXPECT_EQ(payload["paymentMethod"], "cash");

  // A purchase is exempt from the tax code rule. The key is erased outright, so this covers an
  // absent list and not just an empty one.
  Json purchase = valid_payload();
  purchase["invoiceType"] = "purchase";
  purchase["items"][0].erase("taxes");
  EXPECT_NO_THROW(_validate_invoice_data(purchase));

  // The baseline's foreignCurrency is empty, so the rate has no meaning here: 655.957 is reset to
  // 0.0 instead of being rejected.
  Json foreign = valid_payload();
  foreign["template"] = "B2F";
  foreign["foreignCurrencyRate"] = 655.957;
  _validate_invoice_data(foreign);
  EXPECT_EQ(foreign["foreignCurrencyRate"], 0.0);
}

// Table of single faults applied to the valid baseline. A row passes only if validation stops on
// the expected rule, so a fault that trips an earlier rule as well would show up as a different
// message.
TEST(FneValidation, EveryRuleInOrder) {
  using Change = std::function<void(Json&)>;
  const struct {
    Change change;
    const char* message;
    // A nullptr here expects null details, while Json::object() expects an empty object. The two
    // compare unequal, so they are not interchangeable when a row is added.
    Json details;
  } cases[] = {
      {[](Json& p) { p.erase("invoiceType"); },
       "Champ obligatoire manquant: invoiceType",
       {{"field", "invoiceType"}}},
      // Several fields missing: the first in the rule's order is named.
      {[](Json& p) {
         // A null value counts as missing, just as an erased key does. The message names
         // pointOfSale even though establishment is blanked too and is set first here.
         p["establishment"] = "";
         p["pointOfSale"] = nullptr;
       },
       "Champ obligatoire manquant: pointOfSale",
       {{"field", "pointOfSale"}}},
      {[](Json& p) { p["items"] = nullptr; },
       "Champ obligatoire manquant: items",
       {{"field", "items"}}},
      {[](Json& p) { p["invoiceType"] = "avoir"; }, "invoiceType invalide: avoir", nullptr},
      {[](Json& p) { p["template"] = "B2X"; }, "template invalide: B2X", nullptr},
      {[](Json& p) { p["paymentMethod"] = "bitcoin"; }, "paymentMethod invalide: bitcoin", nullptr},
      {[](Json& p) { p["template"] = "b2b"; },
       "clientNcc obligatoire pour template B2B",
       {{"template", "B2B"}}},
      {[](Json& p) {
         p["template"] = "B2F";
         p["foreignCurrency"] = "XAF";
       },
       "Devise étrangère invalide: XAF", nullptr},
      {[](Json& p) {
         // The lower-case code gets past the currency check that stopped XAF, so currency codes
         // are matched without regard to case and the rate becomes the first fault found.
         p["template"] = "B2F";
         p["foreignCurrency"] = "eur";
         p["foreignCurrencyRate"] = "x";
       },
       "foreignCurrencyRate doit être numérique", nullptr},
      {[](Json& p) {
         // The rate stays at the baseline's 0.0, which is numeric but not above zero, so this
         // reaches the rule after the type check.
         p["template"] = "B2F";
         p["foreignCurrency"] = "EUR";
       },
       "foreignCurrencyRate obligatoire et > 0 si foreignCurrency renseigné", nullptr},
      {[](Json& p) { p["isRne"] = true; }, "rne obligatoire si isRne=true", {{"isRne", true}}},
      {[](Json& p) { p["items"] = Json::array(); }, "Au moins 1 article requis", Json::object()},
      {[](Json& p) {
         // Messages count items from 1 while item_index counts from 0. The source line number is
         // copied into the details to trace the item back; source_dl_lignes is null because the
         // item has no such key.
         p["items"][0]["description"] = "";
         p["items"][0]["source_dl_ligne"] = 3;
       },
       "Item 1: description obligatoire",
       {{"item_index", 0}, {"source_dl_ligne", 3}, {"source_dl_lignes", nullptr}}},
      {[](Json& p) {
         // The second item is a copy of a valid one, so only its quantity can fail. This shows
         // that the loop goes past the first item: "Item 2" goes with item_index 1.
         p["items"].push_back(p["items"][0]);
         p["items"][1]["quantity"] = -1;
       },
       "Item 2: quantité invalide",
       {{"item_index", 1},
        {"source_dl_ligne", nullptr},
        {"source_dl_lignes", nullptr},
        {"quantity", -1}}},
      {[](Json& p) { p["items"][0].erase("amount"); },
       "Item 1: montant invalide",
       {{"item_index", 0},
        {"source_dl_ligne", nullptr},
        {"source_dl_lignes", nullptr},
        {"amount", nullptr}}},
      {[](Json& p) { p["items"][0]["measurementUnit"] = " "; },
       "Item 1: unité de mesure obligatoire",
       {{"item_index", 0}, {"source_dl_ligne", nullptr}, {"source_dl_lignes", nullptr}}},
      {[](Json& p) { p["items"][0]["discount"] = "dix"; },
       "Item 1: remise invalide",
       {{"item_index", 0}}},
      {[](Json& p) { p["items"][0]["discount"] = 100; },
       "Item 1: remise hors bornes",
       {{"item_index", 0}, {"discount", 100}}},
      {[](Json& p) { p["items"][0]["taxes"] = Json::array(); },
       "Item 1: au moins 1 code TVA requis (sauf purchase)",
       {{"item_index", 0}, {"source_dl_ligne", nullptr}, {"source_dl_lignes", nullptr}}},
      {[](Json& p) {
         // The first code is valid, so the check has to go through the whole list and name the
         // offending entry, not the first one.
         p["items"][0]["taxes"] = {"TVA", "TVAX"};
       },
       "Item 1: code TVA invalide: TVAX", nullptr},
      {[](Json& p) { p["items"][0]["customTaxes"] = "TS"; },
       "Item 1: customTaxes doit être une liste", nullptr},
      {[](Json& p) { p["items"][0]["customTaxes"] = {1}; },
       "Item 1: customTaxes[0] doit être un objet", nullptr},
      {[](Json& p) { p["items"][0]["customTaxes"] = Json::parse(R"([{"name": "TS"}])"); },
       "Item 1: customTaxes[0] manque 'name' ou 'amount'", nullptr},
      {[](Json& p) {
         p["items"][0]["customTaxes"] = Json::parse(R"([{"name": "TS", "amount": "x"}])");
       },
       "Item 1: customTaxes[0].amount doit être numérique", nullptr},
      {[](Json& p) {
         // The name is trimmed and compared without regard to case before it is matched against
         // the standard codes, yet the details keep it as received, leading space included.
         p["items"][0]["customTaxes"] = Json::parse(R"([{"name": " tvab", "amount": 1}])");
       },
       "Item 1: customTaxes[0] ne doit pas contenir une TVA standard",
       {{"item_index", 0}, {"tax_name", " tvab"}}},
      {[](Json& p) { p["customTaxes"] = Json::object(); },
       "customTaxes (global) doit être une liste", nullptr},
      {[](Json& p) { p["customTaxes"] = Json::parse(R"([{"name": "TS", "amount": 1}, "x"])"); },
       "customTaxes[1] doit être un objet", nullptr},
      {[](Json& p) { p["customTaxes"] = Json::parse(R"([{"amount": 1}])"); },
       "customTaxes[0] manque 'name' ou 'amount'", nullptr},
      {[](Json& p) { p["customTaxes"] = Json::parse(R"([{"name": "TS", "amount": [1]}])"); },
       "customTaxes[0].amount doit être numérique", nullptr},
      {[](Json& p) { p["customTaxes"] = Json::parse(R"([{"name": "TVA", "amount": 1}])"); },
       "customTaxes[0] ne doit pas contenir une TVA standard",
       {{"tax_name", "TVA"}}},
  };
  for (const auto& c : cases) {
    // A fresh payload per row is needed because both the change and the validation modify it.
    Json payload = valid_payload();
    c.change(payload);
    try {
      _validate_invoice_data(payload);
      // Reached only when nothing was thrown. Without it, a rule that stopped firing would let its
      // row pass silently.
      ADD_FAILURE() << "accepté: " << c.message;
    } catch (const FneValidationError& e) {
      // message() and what() must carry the same text, so callers that catch a plain
      // std::exception see the same wording.
      EXPECT_EQ(e.message(), c.message);
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.status_code(), 400);
      EXPECT_EQ(e.details(), c.details) << c.message;
    }
  }
}

// Cleaning works from a list of accepted names at the top level and inside items: internal fields
// such as source_dl_ligne and taux_tva go. Entries in customTaxes keep all their keys, and an item
// that is not an object ("brut") passes through unchanged. Accepted fields that are absent, such
// as paymentMethod, are not added.
TEST(FneCleaning, KeepsOnlyAcceptedFields) {
  const Json built = Json::parse(R"({
    "invoiceType": "sale", "payment_mode_label": "ESPÈCE", "clientAddress": "Rue",
    "clientRegime": "RSI", "template": "B2C",
    "items": [{"taxes": ["TVA"], "all_taxes": [], "taux_tva": 18.0, "amount": 1.0,
               "source_dl_ligne": 1, "measurementUnit": "pcs"}, "brut"],
    "customTaxes": [{"name": "TS", "amount": 1.0, "rate": 1.0, "type": 0, "calculated_amount": 3.0}],
    "discount_amount": 0.0})");
  EXPECT_EQ(_clean_payload(built), Json::parse(R"({
    "invoiceType": "sale", "template": "B2C",
    "items": [{"taxes": ["TVA"], "amount": 1.0, "measurementUnit": "pcs"}, "brut"],
    "customTaxes": [{"name": "TS", "amount": 1.0, "rate": 1.0, "type": 0, "calculated_amount": 3.0}]})"));
}

// The key makes references comparable despite accents, case, spaces and punctuation. Two texts
// that differ only in those respects share one key.
TEST(FneRefund, DocumentKey) {
  EXPECT_EQ(document_key(" Café moulu "), "CAFEMOULU");
  EXPECT_EQ(document_key("art-01"), "ART01");
  // Compatibility forms are expanded before punctuation is dropped: ß becomes SS, and ½ becomes 1,
  // a fraction slash and 2, which leaves "12".
  EXPECT_EQ(document_key("straße ½"), "STRASSE12");
  EXPECT_EQ(document_key("ﬁl Ⅳ"), "FILIV");
  // Numeric zero gives an empty key just like null, whereas 42 gives its digits.
  EXPECT_EQ(document_key(0), "");
  EXPECT_EQ(document_key(nullptr), "");
  EXPECT_EQ(document_key(42), "42");
}

// The remaining capacity of a line is its invoiced quantity less what was already refunded: 10 - 4
// = 6 for A1. The id " A1 " is trimmed first, otherwise it would not meet the "A1" key in refunded
// and all 10 would look available.
TEST(FneRefund, AllocationExamples) {
  const Json original = Json::parse(R"([{"id": " A1 ", "reference": "ART-01", "quantity": 10}])");
  const Json refunded = {{"A1", 4}};
  // The sign of the requested quantity is ignored, so -3 takes 3 of the 6 units left.
  auto [items, errors] = allocate_refund_items(
      Json::parse(R"([{"reference": "art01", "quantity": -3}])"), original, refunded);
  EXPECT_EQ(items, Json::parse(R"([{"id": "A1", "quantity": 3.0}])"));
  EXPECT_TRUE(errors.empty());

  // A request beyond capacity is granted in part and also reported: 8 asked, 6 allocated, one
  // error. Callers must therefore read errors even when items is not empty. The error quotes the
  // reference as requested, not its key.
  std::tie(items, errors) = allocate_refund_items(
      Json::parse(R"([{"reference": "art01", "quantity": 8}])"), original, refunded);
  EXPECT_EQ(items, Json::parse(R"([{"id": "A1", "quantity": 6.0}])"));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Quantité insuffisante pour 'art01': demandée=8, disponible=6"});

  // Capacity consumed by one Sage item is gone for the next; allocations add up.
  std::tie(items, errors) = allocate_refund_items(
      Json::parse(
          R"([{"reference": "ART-01", "quantity": 4.5}, {"reference": "ART01", "quantity": 2.5}])"),
      original, refunded);
  // The first request takes 4.5 and leaves 1.5, which the second takes in full. Both land on A1,
  // so they come out as one entry of 6.0.
  EXPECT_EQ(items, Json::parse(R"([{"id": "A1", "quantity": 6.0}])"));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Quantité insuffisante pour 'ART01': demandée=2.5, disponible=1.5"});
}

TEST(FneRefund, MatchingAndCapacities) {
  // Capacities under test: a null quantity (X3) sets no limit, a line with an empty id cannot be
  // refunded, and the repeated id S has a capacity of 3, not the sum 4.
  const Json original = Json::parse(R"([
    {"id": "X1", "reference": "R", "description": "CAFE MOULU", "quantity": 2},
    {"id": "X2", "reference": "R", "quantity": 5},
    {"id": "X3", "reference": "FREE", "quantity": null},
    {"id": "", "reference": "IGN", "quantity": 9},
    {"id": "S", "reference": "SH", "quantity": 1},
    {"id": "S", "reference": "SH", "quantity": 3}])");
  // "nope" matches no reference, so its description finds X1 and takes 1 of its 2 units. Then "r"
  // needs 4: it takes the 1 left on X1 and 3 from X2.
  auto [items, errors] = allocate_refund_items(Json::parse(R"([
    {"reference": "nope", "description": "Café moulu", "quantity": 1},
    {"reference": "r", "quantity": 4},
    {"reference": "FREE", "quantity": 1e6},
    {"reference": "IGN", "quantity": 1},
    {"reference": "SH", "quantity": 6},
    {"reference": "R", "quantity": 0},
    {"quantity": 1},
    {"reference": "", "description": "l'été", "quantity": 1}])"),
                                               original, Json::object());
  EXPECT_EQ(items, Json::parse(R"([{"id": "X1", "quantity": 2.0}, {"id": "X2", "quantity": 3.0},
                                   {"id": "X3", "quantity": 1000000.0}, {"id": "S", "quantity": 3.0}])"));
  // The request for zero units of R produces neither an item nor an error. An item with no name at
  // all is reported as None, and an empty reference falls back to the description in the message.
  EXPECT_EQ(errors,
            (std::vector<std::string>{"Article 'IGN' absent de la facture FNE d'origine",
                                      "Quantité insuffisante pour 'SH': demandée=6, disponible=3",
                                      "Article None absent de la facture FNE d'origine",
                                      "Article \"l'été\" absent de la facture FNE d'origine"}));
}

// Numbers in messages use six significant digits without trailing zeros, switching to an exponent
// from 1e6 upwards and below 1e-4.
TEST(FneRefund, ShortNumbers) {
  EXPECT_EQ(short_number(3.0), "3");
  EXPECT_EQ(short_number(2.5), "2.5");
  EXPECT_EQ(short_number(1.5e6), "1.5e+06");
  EXPECT_EQ(short_number(0.00005), "5e-05");
  EXPECT_EQ(short_number(1.0 / 3), "0.333333");
  // With both quote kinds present, single quotes delimit and the inner one is escaped. A name
  // holding just an apostrophe, such as l'été above, is wrapped in double quotes instead.
  EXPECT_EQ(quoted_name("a'b\"c"), R"('a\'b"c')");
}

}  // namespace
}  // namespace bridge::fne
