#pragma once

// Columns named beside their markers and values, so an INSERT or an UPDATE
// can never line up a column list with a value list out of step. `Value` is
// the statement's parameter type (SQL Server or SQLite).

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bridge {

template <typename Value>
class Assignments {
 public:
  // A bound value; `marker` is its SQL with one `?` (for example a conversion).
  // Returns the value's position.
  std::size_t add(std::string_view column, Value value, std::string_view marker = "?") {
    columns_.emplace_back(column);
    markers_.emplace_back(marker);
    values_.push_back(std::move(value));
    return values_.size() - 1;
  }
  // A fixed SQL value without a marker (a constant, GETDATE()).
  void add_literal(std::string_view column, std::string_view sql) {
    columns_.emplace_back(column);
    markers_.emplace_back(sql);
  }

  bool empty() const { return columns_.empty(); }
  const std::vector<std::string>& columns() const { return columns_; }
  const std::vector<Value>& values() const { return values_; }
  std::vector<Value>& values() { return values_; }

  // "INSERT INTO table (a, b) VALUES (?, GETDATE())".
  std::string insert_into(std::string_view table) const {
    return fmt::format("INSERT INTO {} ({}) VALUES ({})", table, fmt::join(columns_, ", "),
                       fmt::join(markers_, ", "));
  }
  // "a = ?, b = GETDATE()".
  std::string set_clause() const {
    std::string clause;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      clause += fmt::format("{}{} = {}", i == 0 ? "" : ", ", columns_[i], markers_[i]);
    }
    return clause;
  }

 private:
  std::vector<std::string> columns_;
  std::vector<std::string> markers_;
  std::vector<Value> values_;
};

}  // namespace bridge
