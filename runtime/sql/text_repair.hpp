#pragma once

#include "runtime/core/json.hpp"

#include <string>
#include <string_view>

namespace bridge::sql {

// Cleans a text read from SQL Server: control characters removed, no-break
// spaces made plain, ends trimmed, a few known damaged words restored, and
// text that was UTF-8 decoded as Windows-1252 or ISO-8859-1 decoded back
// when that lowers its count of mis-decoding markers.
std::string _repair_bridge_text(std::string_view value);
inline std::string _repair_bridge_text(const std::string& value) {
  return _repair_bridge_text(std::string_view(value));
}
inline std::string _repair_bridge_text(const char* value) {
  return _repair_bridge_text(std::string_view(value));
}
// Appends the repaired `value` to `out`, without a copy of its own for plain
// ASCII text (the common case), which has no mis-decoding marker.
void append_repaired_text(std::string& out, std::string_view value);
// Values that are not text come back unchanged.
Json _repair_bridge_text(const Json& value);

// Mis-decoding markers counted in `text` (see the .cpp for the list).
int _bridge_encoding_score(std::string_view text);

}  // namespace bridge::sql
