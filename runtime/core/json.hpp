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

// Like parse_bounded, and when the top-level member `key` is a number that
// does not fit an integer (1e2, 1.50, or an integer beyond 64 bits, which
// would come back as a rounded float), sets `raw_number` to its text as
// written; otherwise `raw_number` is left empty.
Json parse_bounded(std::string_view text, std::string_view key, std::string& raw_number);

// `text` without a leading UTF-8 byte-order mark, which older Notepad
// versions put at the start of the files they save.
std::string_view without_bom(std::string_view text);

// One WebSocket frame: compact, every non-ASCII character escaped as \uXXXX,
// bad UTF-8 replaced rather than thrown on.
std::string dump_frame(const Json& value);

// A configuration file: two-space indent, UTF-8 kept as is, no final newline.
std::string dump_file(const Json& value);

// A readable one-line form for log lines (UTF-8 kept, bad bytes replaced).
std::string dump_log(const Json& value);

}  // namespace bridge
