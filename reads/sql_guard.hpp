#pragma once

// The guard in front of the one endpoint that runs statement text sent by the
// platform. It lets through a single SELECT (or WITH ... SELECT) statement and
// refuses every text that names a word able to write, run code or reach
// outside the database, wherever the word stands (literals and comments
// included) and whatever follows it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::reads {

struct SqlVerdict {
  bool allowed = false;
  std::string message;    // the refusal, empty when allowed
  std::string statement;  // the statement to run: the text without surrounding white space
  // Rows to fetch at most; nullopt when the statement limits itself (TOP) or
  // is a common table expression.
  std::optional<std::size_t> row_cap;
};

inline constexpr std::size_t kAdhocRowCap = 5000;

SqlVerdict check_adhoc_sql(std::string_view text);

// The first `count` characters (code points) of UTF-8 text.
std::string_view leading_chars(std::string_view text, std::size_t count);

}  // namespace bridge::reads
