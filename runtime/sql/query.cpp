#include "runtime/sql/query.hpp"

#include "runtime/core/request_values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace bridge::sql {

namespace {

std::size_t markers_in(std::string_view sql) {
  return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

// Where a quoted literal or bracketed name that starts at `at` ends (past its
// closing character); a doubled closing character stays inside.
std::size_t skip_quoted(std::string_view text, std::size_t at) {
  const char close = text[at] == '[' ? ']' : '\'';
  std::size_t i = at + 1;
  while (i < text.size()) {
    if (text[i] == close) {
      if (i + 1 < text.size() && text[i + 1] == close) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

}  // namespace

Slot fragment(std::string_view name, std::string sql) { return Slot{name, std::move(sql), {}}; }

Slot value(std::string_view name, SqlParam param, std::string_view marker) {
  return Slot{name, std::string(marker), {std::move(param)}};
}

BoundSql expand(std::string_view text, std::span<const Slot> slots) {
  for (const Slot& slot : slots) {
    if (markers_in(slot.sql) != slot.values.size()) {
      throw std::logic_error(fmt::format("emplacement {{{}}}: {} marqueurs pour {} valeurs",
                                         slot.name, markers_in(slot.sql), slot.values.size()));
    }
  }
  BoundSql statement;
  statement.sql.reserve(text.size() + 64);
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '[') {
      const std::size_t end = skip_quoted(text, i);
      statement.sql.append(text.substr(i, end - i));
      i = end;
    } else if (c == '?') {
      throw std::logic_error("marqueur ? hors d'un emplacement nommé");
    } else if (c == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw std::logic_error("emplacement non fermé");
      const std::string_view name = text.substr(i + 1, close - i - 1);
      const auto slot =
          std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.name == name; });
      if (slot == slots.end()) {
        throw std::logic_error(fmt::format("emplacement inconnu: {{{}}}", name));
      }
      statement.sql += slot->sql;
      statement.params.insert(statement.params.end(), slot->values.begin(), slot->values.end());
      i = close + 1;
    } else {
      statement.sql += c;
      ++i;
    }
  }
  return statement;
}

Json run(const SqlAccess& db, std::string_view text, std::span<const Slot> slots) {
  const BoundSql statement = expand(text, slots);
  return db._exec(statement.sql, statement.params);
}

Json run(const SqlAccess& db, std::string_view text, std::initializer_list<Slot> slots) {
  return run(db, text, std::span<const Slot>(slots.begin(), slots.size()));
}

Rows rows(const SqlAccess& db, std::string_view text, std::span<const Slot> slots) {
  const BoundSql statement = expand(text, slots);
  return db._exec_rows(statement.sql, statement.params);
}

Rows rows(const SqlAccess& db, std::string_view text, std::initializer_list<Slot> slots) {
  return rows(db, text, std::span<const Slot>(slots.begin(), slots.size()));
}

Filter& Filter::add(std::string_view condition, std::initializer_list<SqlParam> values) {
  conditions_.emplace_back(condition);
  params_.insert(params_.end(), values.begin(), values.end());
  return *this;
}

Filter& Filter::in(std::string_view column, std::span<const SqlParam> values) {
  if (values.empty()) {
    conditions_.emplace_back("1 = 0");
    return *this;
  }
  std::string markers;
  for (std::size_t i = 0; i < values.size(); ++i) markers += i == 0 ? "?" : ", ?";
  conditions_.push_back(fmt::format("{} IN ({})", column, markers));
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

std::string Filter::conditions() const {
  if (conditions_.empty()) return "1 = 1";
  return fmt::format("{}", fmt::join(conditions_, " AND "));
}

std::string Filter::where() const {
  return conditions_.empty() ? std::string() : "WHERE " + conditions();
}

Slot Filter::slot(std::string_view name) const { return Slot{name, where(), params_}; }

Slot Filter::as_conditions(std::string_view name) const {
  return Slot{name, conditions(), params_};
}

Page Page::from(const Json& params, bool clamp_offset) {
  std::int64_t offset = read_offset(params);
  if (clamp_offset && offset < 0) offset = 0;
  return Page(_top(params), offset);
}

Page Page::first_of(const Json& params) { return Page(_top(params), 0); }

Slot Page::top() const {
  if (!first()) return fragment("top", "");
  return value("top", limit_, "TOP (?)");
}

Slot Page::fetch() const {
  if (first()) return fragment("fetch", "");
  return Slot{"fetch", "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY", {offset_, limit_}};
}

std::vector<Slot> Page::slots(const Filter& filter, std::initializer_list<Slot> extra) const {
  std::vector<Slot> slots{top(), filter.slot(), fetch()};
  slots.insert(slots.end(), extra.begin(), extra.end());
  return slots;
}

Json Page::run(const SqlAccess& db, std::string_view text, const Filter& filter,
               std::initializer_list<Slot> extra) const {
  return sql::run(db, text, slots(filter, extra));
}

Rows Page::rows(const SqlAccess& db, std::string_view text, const Filter& filter,
                std::initializer_list<Slot> extra) const {
  return sql::rows(db, text, slots(filter, extra));
}

}  // namespace bridge::sql
