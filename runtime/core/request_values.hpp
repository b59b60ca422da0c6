#pragma once

// Reading the values of a request's parameter map, shared by every handler
// (Sage reads and writes, local modules, FNE).

#include "runtime/core/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// Tolerant integer: whole numbers as is, fractions truncated toward zero,
// booleans as 0/1, text of optional sign and digits with blanks around.
// Anything else (null, "", "12.5", "abc", a list, a value beyond 64 bits)
// gives `fallback`. Never throws.
std::int64_t _safe_int(const Json& value, std::int64_t fallback = 0);

// The `limit` parameter, 50 by default; not clamped (0 and negatives pass on).
std::int64_t _top(const Json& params);

// Rows to skip: `offset`, or `skip` when `offset` is unset (absent, null, "", 0).
std::int64_t read_offset(const Json& params);

// A request value counts as given unless absent, null or the empty text.
bool given(const Json& value);

// Text of `params[key]`, or nullopt when absent, null or empty.
std::optional<std::string> text_param(const Json& params, std::string_view key);

// A list of texts given as a JSON list or as one comma-separated text; each
// item trimmed, empty items dropped. Null gives an empty list.
std::vector<std::string> listed_texts(const Json& value);

// The bound LIKE pattern "%search%" (the user's own wildcards keep their
// meaning), or nullopt when `search` is absent or empty.
std::optional<std::string> search_pattern(const Json& params);

}  // namespace bridge

namespace bridge {

// `value` as a Sage code of a SMALLINT column (DO_Domaine, DO_Type, ...): a
// value outside -32768..32767 is refused with a French message naming `key`,
// rather than cut to another, valid-looking code.
int smallint_code(std::int64_t value, std::string_view key);

}  // namespace bridge
