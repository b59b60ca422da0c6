#include "reads/report_fragments.hpp"

#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace bridge::reads::fragments {

std::string in_current_year(std::string_view column) {
  return fmt::format(
      "{0} >= DATEFROMPARTS(YEAR(GETDATE()), 1, 1) AND {0} < DATEFROMPARTS(YEAR(GETDATE()) + 1, 1, "
      "1)",
      column);
}

std::string account_prefix(std::string_view column,
                           std::initializer_list<std::string_view> prefixes) {
  std::string sql = "(";
  for (std::string_view prefix : prefixes) {
    if (prefix.empty() || prefix.find_first_not_of("0123456789") != std::string_view::npos) {
      throw std::logic_error("préfixe de compte invalide");
    }
    if (sql.size() > 1) sql += " OR ";
    sql += fmt::format("{} LIKE '{}%'", column, prefix);
  }
  return sql + ")";
}

std::vector<sql::Slot> entry_slots(std::initializer_list<sql::Slot> others) {
  std::vector<sql::Slot> slots = {sql::fragment("date", std::string(kEntryDate)),
                                  sql::fragment("debit", std::string(kDebit)),
                                  sql::fragment("credit", std::string(kCredit))};
  slots.insert(slots.end(), others.begin(), others.end());
  return slots;
}

void search_number_or_name(sql::Filter& filter, const Json& params, std::string_view number,
                           std::string_view name) {
  auto search = text_param(params, "search");
  if (!search) return;
  filter.add(fmt::format("({} LIKE ? OR {} LIKE ?)", number, name),
             {*search + "%", "%" + *search + "%"});
}

std::vector<std::string> text_list(const Json& value, std::string_view key, std::size_t max_items) {
  std::vector<std::string> items;
  const auto keep = [&](std::string_view text) {
    std::string item = trim(text);
    if (!item.empty()) items.push_back(std::move(item));
  };
  if (value.is_array()) {
    for (const Json& item : value) keep(to_text(item));
  } else if (!value.is_null()) {
    const std::string text = to_text(value);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      keep(std::string_view(text).substr(start, comma - start));
      start = comma + 1;
    }
  }
  if (items.size() > max_items) {
    throw BridgeError(
        fmt::format("Trop de valeurs dans {}: {} (maximum {})", key, items.size(), max_items));
  }
  return items;
}

}  // namespace bridge::reads::fragments
