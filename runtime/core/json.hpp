#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace bridge {

// Row maps and messages keep their key order: it is the wire format.
using Json = nlohmann::ordered_json;

// Deepest nesting accepted in an incoming message; deeper input is malformed.
inline constexpr int kMaxJsonDepth = 128;

// Parses a message, refusing nesting deeper than kMaxJsonDepth.
// Throws nlohmann::json::exception (parse_error) on malformed or too deep input.
Json parse_bounded(std::string_view text);

// One WebSocket frame: compact, every non-ASCII character escaped as \uXXXX,
// bad UTF-8 replaced rather than thrown on.
std::string dump_frame(const Json& value);

// A configuration file: two-space indent, UTF-8 kept as is, no final newline.
std::string dump_file(const Json& value);

// A readable one-line form for log lines (UTF-8 kept, bad bytes replaced).
std::string dump_log(const Json& value);

}  // namespace bridge
