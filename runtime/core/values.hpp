#pragma once

#include "runtime/core/json.hpp"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bridge {

// A failure whose message is the French text shown to the platform or the user.
class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lenient "set": everything but absent, null, false, 0, 0.0, "", [] and {}.
bool is_set(const Json& value);
// The value under `key` when `object` is an object holding it, else null.
const Json& member(const Json& object, std::string_view key);
bool is_set(const Json& object, std::string_view key);
// The first set value of a chain of fallbacks, or null.
const Json& first_set(std::initializer_list<const Json*> chain);

// Reads a value "as an integer": JSON integers as is, floats truncated toward
// zero, booleans as 0/1, text of optional sign and ASCII digits (blanks
// around allowed). Anything else throws BridgeError naming the value, and so
// does a value outside the signed 64-bit range (2^63 and above included).
std::int64_t read_int(const Json& value);

// Reads a value "as a number": JSON numbers, or text that parses fully as a
// decimal number. Anything else throws BridgeError naming the value.
double read_number(const Json& value);

// "As text": text as is, integers in decimal, floats in shortest round-trip
// form with ".0" on whole values, null as "", booleans as "True"/"False".
std::string to_text(const Json& value);

// Shortest round-trip form of a double, with ".0" on whole values.
std::string format_double(double value);

// The binary double correctly rounded to `decimals` places, exact ties to even.
double round_to(double value, int decimals);

// Trims Unicode white space (U+00A0 and U+3000 included, U+200B not).
std::string trim(std::string_view text);
// Full, locale-independent case mapping (ICU root locale).
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// Local time as YYYY-MM-DDTHH:MM:SS, plus .ffffff when the microseconds are not zero.
std::string iso_timestamp(std::chrono::system_clock::time_point when);
std::string iso_timestamp_now();

}  // namespace bridge
