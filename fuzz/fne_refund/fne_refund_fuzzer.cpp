// Refund allocation: the lines of a Sage credit note matched to the items of
// the certified FNE invoice, as the platform sends them to
// sage/fne_refund_allocation ({"sage_items", "original_items",
// "already_refunded"}; a bare list stands for the credit note's lines against
// themselves as the invoice).
//
// Properties: every allocated item names an item of the invoice once, with a
// positive finite quantity; no item gets more than its quantity left after the
// earlier refunds; the total allocated never exceeds the total requested; the
// matching keys hold only A-Z and 0-9 and do not change when taken again.
#include "fne/fne_refund_allocation.hpp"
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/values.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

using bridge::Json;
using bridge::member;

constexpr std::string_view kTarget = "fne_refund";
constexpr double kSlack = 1e-6;

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

void check_key(const Json& value) {
  const std::string key = bridge::fne::document_key(value);
  if (key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos) {
    fail("matching key holds other characters than A-Z and 0-9");
  }
  if (!key.empty() && bridge::fne::document_key(Json(key)) != key) fail("matching key not stable");
}

// The quantity each invoice item may still take (the last occurrence of an
// id counts, as the allocation states); nullopt for no limit.
std::map<std::string, std::optional<double>> capacities(const Json& originals,
                                                        const Json& refunded) {
  std::map<std::string, std::optional<double>> out;
  for (const Json& original : originals) {
    const std::string id = bridge::trim(bridge::to_text(member(original, "id")));
    if (id.empty()) continue;
    const Json& quantity = member(original, "quantity");
    const Json& done = member(refunded, id);
    std::optional<double> capacity;
    if (quantity.is_number() && (!refunded.contains(id) || done.is_number())) {
      capacity = std::abs(quantity.get<double>()) - (done.is_number() ? done.get<double>() : 0.0);
    }
    out[id] = capacity;
  }
  return out;
}

void check(const Json& sage_items, const Json& original_items, const Json& already_refunded) {
  const auto [items, errors] =
      bridge::fne::allocate_refund_items(sage_items, original_items, already_refunded);
  if (!items.is_array()) fail("allocated items are not a list");
  const auto limits = capacities(original_items, already_refunded);
  double requested = 0;
  for (const Json& sage : sage_items) {
    const Json& quantity = member(sage, "quantity");
    if (quantity.is_number()) requested += std::abs(quantity.get<double>());
    check_key(member(sage, "reference"));
    check_key(member(sage, "description"));
  }
  double allocated = 0;
  std::set<std::string> seen;
  for (const Json& item : items) {
    if (!item.is_object() || item.size() != 2 || !item["id"].is_string() ||
        !item["quantity"].is_number()) {
      fail("allocated item is not {id, quantity}");
    }
    const std::string id = item["id"].get<std::string>();
    const double quantity = item["quantity"].get<double>();
    if (!seen.insert(id).second) fail("an item allocated twice");
    const auto limit = limits.find(id);
    if (limit == limits.end()) fail("allocated item absent from the invoice");
    if (!(quantity > 0) || !std::isfinite(quantity)) {
      // Quantities beyond double's range add up to infinity; only those may.
      if (!(quantity > 0) || std::isfinite(requested)) fail("allocated quantity not positive");
    }
    if (limit->second && quantity > *limit->second * (1 + kSlack) + kSlack) {
      fail("allocated more than the quantity left");
    }
    allocated += quantity;
  }
  if (std::isfinite(requested) && allocated > requested * (1 + kSlack) + kSlack) {
    fail("allocated more than requested");
  }
  for (const std::string& error : errors) {
    if (error.empty()) fail("empty error text");
  }
  (void)bridge::dump_frame(Json{{"items", items}, {"errors", errors}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json request;
  try {
    request = bridge::parse_bounded(bridge::fuzz::as_text(data, size));
  } catch (const Json::exception&) {
    return 0;
  }
  if (request.is_array()) {
    check(request, request, Json::object());
    return 0;
  }
  const auto given = [&request](std::string_view key, Json empty) {
    const Json& value = member(request, key);
    return bridge::is_set(value) ? value : empty;
  };
  const Json sage_items = given("sage_items", Json::array());
  const Json original_items = given("original_items", Json::array());
  const Json already_refunded = given("already_refunded", Json::object());
  // The endpoint refuses other shapes before allocating.
  if (!sage_items.is_array() || !original_items.is_array() || !already_refunded.is_object()) {
    return 0;
  }
  check(sage_items, original_items, already_refunded);
  return 0;
}
