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
  std::vector<std::string> items = listed_texts(value);
  if (items.size() > max_items) {
    throw BridgeError(
        fmt::format("Trop de valeurs dans {}: {} (maximum {})", key, items.size(), max_items));
  }
  return items;
}

}  // namespace bridge::reads::fragments
