#pragma once

// Pieces of a WebSocket frame written straight into one text buffer, byte
// for byte as dump_frame writes the same values: compact, every non-ASCII
// character escaped as \uXXXX, bad UTF-8 replaced.

#include "runtime/core/json.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace bridge::frame {

// `value` as dump_frame writes it, appended to `out`.
void append(std::string& out, const Json& value);
// A JSON string holding `text`.
void append_string(std::string& out, std::string_view text);
// A number as nlohmann writes it (shortest round trip, ".0" on whole values);
// NaN and infinities as null, as dump_frame writes them.
void append_number(std::string& out, double value);
void append_integer(std::string& out, std::int64_t value);

}  // namespace bridge::frame
