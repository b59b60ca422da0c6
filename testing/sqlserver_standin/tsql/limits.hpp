#pragma once

// Row counts of TOP, OFFSET and FETCH: SQL Server refuses each bad value with
// its own error, whether the count is a literal (when translating) or a bound
// parameter (when the statement runs).

#include <cstdint>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

enum class LimitClause { Top = 0, Offset = 1, Fetch = 2 };

// TOP and OFFSET take zero; FETCH needs at least one row. NULL is refused by all three.
inline bool limit_allowed(LimitClause clause, int64_t count) {
  return clause == LimitClause::Fetch ? count > 0 : count >= 0;
}

inline SqlServerError limit_error(LimitClause clause) {
  switch (clause) {
    case LimitClause::Offset:
      return {"42000", 10742, "The offset specified in a OFFSET clause may not be negative."};
    case LimitClause::Fetch:
      // SQL Server's own wording, "then" included.
      return {"42000", 10744,
              "The number of rows provided for a FETCH clause must be greater then zero."};
    case LimitClause::Top:
      break;
  }
  return {"42000", 1014, "A TOP or FETCH clause contains an invalid value."};
}

}  // namespace standin
