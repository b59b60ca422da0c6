#include "reads/query_conventions.hpp"

#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"

#include <fmt/format.h>

namespace bridge::reads {

namespace {

constexpr std::int64_t kDefaultLimit = 50;

// Strict YYYY-MM-DD with ASCII digits; other scripts' digits never pass.
bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

std::optional<std::string> kept_date(const Json& params, std::string_view key) {
  const std::string text = trim(to_text(member(params, key)));
  if (!is_iso_date(text)) return std::nullopt;
  return text;
}

// A DATE literal of a checked date: the text holds digits and dashes only.
std::string date_literal(const std::string& iso) { return fmt::format("CAST('{}' AS DATE)", iso); }

// The latest sales invoice date, or the server's now when there is none.
std::string latest_invoice_date() {
  return fmt::format(
      "(SELECT ISNULL(MAX(DO_Date), GETDATE()) FROM F_DOCENTETE WITH (NOLOCK) "
      "WHERE DO_Domaine = {} AND DO_Type IN ({}, {}))",
      sage::domaine::kVente, sage::type_doc::kFacture, sage::type_doc::kFactureComptabilisee);
}

}  // namespace

std::int64_t _safe_int(const Json& value, std::int64_t fallback) {
  try {
    return read_int(value);
  } catch (const BridgeError&) {
    return fallback;
  }
}

std::int64_t _top(const Json& params) { return _safe_int(member(params, "limit"), kDefaultLimit); }

std::int64_t read_offset(const Json& params) {
  return _safe_int(first_set({&member(params, "offset"), &member(params, "skip")}), 0);
}

bool given(const Json& value) {
  return !value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty());
}

std::optional<std::string> text_param(const Json& params, std::string_view key) {
  const Json& value = member(params, key);
  if (value.is_null()) return std::nullopt;
  std::string text = to_text(value);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> search_pattern(const Json& params) {
  auto search = text_param(params, "search");
  if (!search) return std::nullopt;
  return "%" + *search + "%";
}

DateParams _date_params(const Json& params) {
  const auto debut = kept_date(params, "date_debut");
  const auto fin = kept_date(params, "date_fin");
  DateParams period;
  period.reference = fin ? date_literal(*fin) : latest_invoice_date();
  period.fin = period.reference;
  // The day after the end of the previous month: the first of the end's month.
  period.debut =
      debut ? date_literal(*debut) : fmt::format("DATEADD(DAY, 1, EOMONTH({}, -1))", period.fin);
  return period;
}

Filter& Filter::add(std::string_view condition, std::initializer_list<SqlParam> values) {
  conditions_.emplace_back(condition);
  params_.insert(params_.end(), values.begin(), values.end());
  return *this;
}

Filter& Filter::search(const Json& params, std::initializer_list<std::string_view> columns) {
  const auto pattern = search_pattern(params);
  if (!pattern || columns.size() == 0) return *this;
  std::string condition;
  for (std::string_view column : columns) {
    condition += fmt::format("{}{} LIKE ?", condition.empty() ? "(" : " OR ", column);
    params_.emplace_back(*pattern);
  }
  conditions_.push_back(condition + ")");
  return *this;
}

std::string Filter::where() const {
  std::string clause;
  for (const std::string& condition : conditions_) {
    clause += clause.empty() ? "WHERE " : " AND ";
    clause += condition;
  }
  return clause;
}

Page Page::from(const Json& params, bool clamp_offset) {
  std::int64_t offset = read_offset(params);
  if (clamp_offset && offset < 0) offset = 0;
  return Page(_top(params), offset);
}

std::string_view Page::top() const { return first() ? "TOP (?)" : ""; }

std::string_view Page::fetch() const {
  return first() ? "" : "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY";
}

std::vector<SqlParam> Page::params(const Filter& filter) const {
  std::vector<SqlParam> values;
  if (first()) values.emplace_back(limit_);
  values.insert(values.end(), filter.params().begin(), filter.params().end());
  if (!first()) {
    values.emplace_back(offset_);
    values.emplace_back(limit_);
  }
  return values;
}

void add_sql_reads(RouteTables& tables, std::initializer_list<SqlReadRoute> routes) {
  for (const SqlReadRoute& route : routes) {
    tables.reads.push_back(
        {std::string(route.endpoint),
         [handler = route.handler](const BridgeContext& context, const Json& params) {
           return handler(context.sql, params);
         }});
  }
}

}  // namespace bridge::reads
