#pragma once

// Whole statements with named slots. A statement is one raw string; each
// "{name}" in it is a slot filled with fixed SQL and the values of that SQL's
// markers. Values are bound in the order the slots appear in the text, so a
// statement's markers and values cannot fall out of step: a bare `?` outside
// a slot is refused.
//
//   static constexpr std::string_view kSql = R"(
//     SELECT {top} a.AR_Ref AS reference
//     FROM F_ARTICLE a WITH (NOLOCK)
//     {where}
//     ORDER BY a.AR_Ref
//     {fetch})";
//   return page.run(db, kSql, filter);

#include "runtime/core/json.hpp"
#include "runtime/sql/sql_access.hpp"
#include "runtime/sql/sql_param.hpp"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql {

struct Slot {
  std::string_view name;
  std::string sql;               // fixed SQL, never request text
  std::vector<SqlParam> values;  // one per `?` in `sql`
};

// A fixed fragment (a column or a constant chosen among fixed texts).
Slot fragment(std::string_view name, std::string sql);
// One bound value placed as `marker` (one `?`).
Slot value(std::string_view name, SqlParam param, std::string_view marker = "?");

struct BoundSql {
  std::string sql;
  std::vector<SqlParam> params;
};

// Fills every slot of `text`. A slot may appear several times (its values are
// bound each time). Throws std::logic_error on an unknown slot or a bare `?`:
// both are faults of the statement, found by its first test.
BoundSql expand(std::string_view text, std::span<const Slot> slots);

// Expands and runs a read.
Json run(const SqlAccess& db, std::string_view text, std::initializer_list<Slot> slots = {});
Json run(const SqlAccess& db, std::string_view text, std::span<const Slot> slots);
// The same, as a compact row set (for a handler that returns the rows as they are).
Rows rows(const SqlAccess& db, std::string_view text, std::initializer_list<Slot> slots = {});
Rows rows(const SqlAccess& db, std::string_view text, std::span<const Slot> slots);

// WHERE conditions and their bound values, kept in step: each condition is
// fixed SQL with one `?` per value given beside it.
class Filter {
 public:
  Filter& add(std::string_view condition, std::initializer_list<SqlParam> values = {});
  // "column IN (?, ?, ...)" with one value per item; an empty list matches
  // nothing ("1 = 0").
  Filter& in(std::string_view column, std::span<const SqlParam> values);
  // When `search` is given: "(c1 LIKE ? OR c2 LIKE ? ...)" with the search
  // pattern bound once per column. `columns` are fixed column names.
  Filter& search(const Json& params, std::initializer_list<std::string_view> columns);
  bool empty() const { return conditions_.empty(); }
  // "WHERE a AND b", or "" without conditions.
  std::string where() const;
  // "a AND b" (for a statement that has its own WHERE), or "1 = 1".
  std::string conditions() const;
  const std::vector<SqlParam>& params() const { return params_; }

  // The slot "{where}" (or `name`) holding `where()`; "{and}"-style slots
  // can use `conditions()` through `as_conditions`.
  Slot slot(std::string_view name = "where") const;
  Slot as_conditions(std::string_view name) const;

 private:
  std::vector<std::string> conditions_;
  std::vector<SqlParam> params_;
};

// One page of an ordered list: the first page with TOP, later pages with
// OFFSET ... FETCH after the statement's ORDER BY.
class Page {
 public:
  Page(std::int64_t limit, std::int64_t offset) : limit_(limit), offset_(offset) {}
  // `limit` from `_top`, offset from `offset`/`skip`; negative offsets are
  // clamped to 0 only when `clamp_offset` is true.
  static Page from(const Json& params, bool clamp_offset);
  // The first page of `limit` rows, whatever the offset.
  static Page first_of(const Json& params);

  bool first() const { return offset_ == 0; }
  std::int64_t limit() const { return limit_; }
  std::int64_t offset() const { return offset_; }

  // "{top}": "TOP (?)" on the first page, else empty (place right after
  // SELECT); "{fetch}": "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY" on later pages,
  // else empty (place right after ORDER BY).
  Slot top() const;
  Slot fetch() const;

  // Runs `text` with "{top}", "{where}" (from `filter`), "{fetch}" and `extra`.
  Json run(const SqlAccess& db, std::string_view text, const Filter& filter,
           std::initializer_list<Slot> extra = {}) const;
  Rows rows(const SqlAccess& db, std::string_view text, const Filter& filter,
            std::initializer_list<Slot> extra = {}) const;

 private:
  std::vector<Slot> slots(const Filter& filter, std::initializer_list<Slot> extra) const;

  std::int64_t limit_;
  std::int64_t offset_;
};

}  // namespace bridge::sql
