#pragma once

// The reporting period of a report, resolved to values before the report's
// statement runs and bound there like any other value.

#include "runtime/core/json.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/sql_access.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace bridge::sql {

// Each bound is "YYYY-MM-DD HH:MM:SS" text, which the statement reads with
// style 120 whatever the login's DATEFORMAT: its slots "{debut}", "{fin}"
// and "{reference}" hold "CONVERT(DATETIME, ?, 120)". The calendar is the
// database's to check: an impossible date (month 13) fails the statement.
struct Period {
  std::string debut;      // first day of the period
  std::string fin;        // last day of the period
  std::string reference;  // the period's reference date

  std::vector<Slot> slots() const;
};

// Strict YYYY-MM-DD with ASCII digits; other scripts' digits never pass.
bool is_iso_date(std::string_view text);

// Only request dates of the strict YYYY-MM-DD form are kept. Without
// `date_fin` the reference date is read first, in a statement of its own:
// the date of the latest sales invoice, or the server's current date and
// time when there is none. Without `date_debut` the period starts on the
// first day of the end's month.
Period _date_params(const SqlAccess& db, const Json& params);

// The same period, appended to `slots`, for a statement that has others.
std::vector<Slot> with_period(const Period& period, std::initializer_list<Slot> slots);

}  // namespace bridge::sql
