#include "fne/fne_refund_allocation.hpp"

#include "fne/text_utils.hpp"
#include "runtime/core/unicode.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace bridge::fne {

namespace {

constexpr double kEpsilon = 1e-9;

struct Candidate {
  std::string id;
  std::string reference_key;
  std::string description_key;
};

}  // namespace

std::string document_key(const Json& value) {
  if (!is_set(value)) return "";
  // The decomposition splits accents off their letters; only ASCII letters
  // and digits stay (the marks, which are never ASCII, go with the rest).
  const std::string decomposed = unicode::nfkd(to_upper(trim(to_text(value))));
  std::string key;
  for (const char c : decomposed) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key.push_back(c);
  }
  return key;
}

std::string quoted_name(const Json& value) {
  if (value.is_null()) return "None";
  if (!value.is_string()) return to_text(value);
  const std::string& text = value.get_ref<const std::string&>();
  const bool double_quotes =
      text.find('\'') != std::string::npos && text.find('"') == std::string::npos;
  const char quote = double_quotes ? '"' : '\'';
  std::string out(1, quote);
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == quote) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

std::string short_number(double value) { return fmt::format("{:g}", value); }

std::pair<Json, std::vector<std::string>> allocate_refund_items(const Json& sage_items,
                                                                const Json& original_items,
                                                                const Json& already_refunded) {
  // Capacity per identifier; nullopt means no limit. A repeated identifier
  // shares one capacity, the later occurrence's.
  std::vector<std::pair<std::string, std::optional<double>>> capacities;
  const auto capacity_of = [&capacities](const std::string& id) -> std::optional<double>& {
    for (auto& [key, capacity] : capacities) {
      if (key == id) return capacity;
    }
    return capacities.emplace_back(id, std::nullopt).second;
  };
  std::vector<Candidate> candidates;
  for (const Json& original : original_items) {
    const std::string id = trim(to_text(member(original, "id")));
    if (id.empty()) continue;
    const Json& quantity = member(original, "quantity");
    const Json& refunded = member(already_refunded, id);
    std::optional<double> capacity;
    if (quantity.is_number() && (!already_refunded.contains(id) || refunded.is_number())) {
      const double done = refunded.is_number() ? refunded.get<double>() : 0.0;
      capacity = std::max(0.0, std::abs(quantity.get<double>()) - done);
    }
    capacity_of(id) = capacity;
    candidates.push_back(Candidate{id, document_key(member(original, "reference")),
                                   document_key(member(original, "description"))});
  }

  std::vector<std::pair<std::string, double>> allocated;
  std::vector<std::string> errors;
  for (const Json& sage : sage_items) {
    const Json& quantity = member(sage, "quantity");
    const double requested = quantity.is_number() ? std::abs(quantity.get<double>()) : 0.0;
    if (requested <= 0) continue;
    const Json& reference = member(sage, "reference");
    const Json& name = null_or_empty(reference) ? member(sage, "description") : reference;

    std::vector<const Candidate*> matches;
    const std::string reference_key = document_key(reference);
    if (!reference_key.empty()) {
      for (const Candidate& c : candidates) {
        if (c.reference_key == reference_key) matches.push_back(&c);
      }
    }
    const std::string description_key = document_key(member(sage, "description"));
    if (matches.empty() && !description_key.empty()) {
      for (const Candidate& c : candidates) {
        if (c.description_key == description_key) matches.push_back(&c);
      }
    }
    if (matches.empty()) {
      errors.push_back(
          fmt::format("Article {} absent de la facture FNE d'origine", quoted_name(name)));
      continue;
    }

    double outstanding = requested;
    for (const Candidate* candidate : matches) {
      if (outstanding <= kEpsilon) break;
      std::optional<double>& capacity = capacity_of(candidate->id);
      const double take = capacity ? std::min(outstanding, *capacity) : outstanding;
      if (take <= 0) continue;
      const auto found = std::find_if(allocated.begin(), allocated.end(), [&](const auto& entry) {
        return entry.first == candidate->id;
      });
      if (found == allocated.end()) {
        allocated.emplace_back(candidate->id, take);
      } else {
        found->second += take;
      }
      outstanding -= take;
      if (capacity) *capacity -= take;
    }
    if (outstanding > kEpsilon) {
      errors.push_back(fmt::format("Quantité insuffisante pour {}: demandée={}, disponible={}",
                                   quoted_name(name), short_number(requested),
                                   short_number(requested - outstanding)));
    }
  }

  Json items = Json::array();
  for (const auto& [id, quantity] : allocated)
    items.push_back(Json{{"id", id}, {"quantity", quantity}});
  return {std::move(items), std::move(errors)};
}

}  // namespace bridge::fne
