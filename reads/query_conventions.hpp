#pragma once

// What every Sage read handler shares: reading request values, the reporting
// period, search patterns, paging, and the WHERE clause built together with
// its bound values. A handler file includes this header and nothing more of
// the SQL layer than `SqlAccess`.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "runtime/sql/sql_param.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bridge::reads {

using sql::SqlAccess;
using sql::SqlParam;

// Tolerant integer: whole numbers as is, fractions truncated toward zero,
// booleans as 0/1, text of optional sign and digits with blanks around.
// Anything else (null, "", "12.5", "abc", a list) gives `fallback`. Never throws.
std::int64_t _safe_int(const Json& value, std::int64_t fallback = 0);

// The `limit` parameter, 50 by default; not clamped (0 and negatives pass on).
std::int64_t _top(const Json& params);

// Rows to skip: `offset`, or `skip` when `offset` is unset (absent, null, "", 0).
std::int64_t read_offset(const Json& params);

// A request value counts as given unless absent, null or the empty text.
bool given(const Json& value);

// Text of `params[key]`, or nullopt when absent, null or empty.
std::optional<std::string> text_param(const Json& params, std::string_view key);

// The bound LIKE pattern "%search%" (the user's own wildcards keep their
// meaning), or nullopt when `search` is absent or empty.
std::optional<std::string> search_pattern(const Json& params);

// The reporting period as SQL expressions to place in a statement. Only
// request dates of the strict YYYY-MM-DD form enter them (as DATE literals);
// without `date_fin` the reference date is a sub-query on the latest sales
// invoice, evaluated by the database inside the statement.
struct DateParams {
  std::string debut;      // first day of the period
  std::string fin;        // last day of the period
  std::string reference;  // the period's reference date
};
DateParams _date_params(const Json& params);

// WHERE conditions and their bound values, kept in step: each condition is
// fixed SQL with one `?` per value given beside it.
class Filter {
 public:
  Filter& add(std::string_view condition, std::initializer_list<SqlParam> values = {});
  // When `search` is given: "(c1 LIKE ? OR c2 LIKE ? ...)" with the search
  // pattern bound once per column. `columns` are fixed column names.
  Filter& search(const Json& params, std::initializer_list<std::string_view> columns);
  bool empty() const { return conditions_.empty(); }
  // "WHERE a AND b", or "" without conditions.
  std::string where() const;
  const std::vector<SqlParam>& params() const { return params_; }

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

  bool first() const { return offset_ == 0; }
  // "TOP (?)" on the first page, else "": place right after SELECT.
  std::string_view top() const;
  // "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY" on later pages, else "": place
  // right after ORDER BY.
  std::string_view fetch() const;
  // The statement's values: the TOP value, `filter`'s values, the OFFSET and
  // FETCH values, in marker order for a statement shaped as above.
  std::vector<SqlParam> params(const Filter& filter) const;

 private:
  std::int64_t limit_;
  std::int64_t offset_;
};

// A read handler over the Sage database.
using SqlRead = Json (*)(const SqlAccess& db, const Json& params);

struct SqlReadRoute {
  std::string_view endpoint;
  SqlRead handler;
};

// Appends the routes to the read table, in the order given.
void add_sql_reads(RouteTables& tables, std::initializer_list<SqlReadRoute> routes);

}  // namespace bridge::reads
