// The readers of request values: integers, numbers, texts, the reporting
// period and the document dates. The input is read twice: as a JSON value
// when it parses, and as a text value as it stands.
//
// Properties: an integer read from text is the exact value of its digits
// (checked against an independent 128-bit reading) and never outside int64;
// a float is truncated toward zero; a number read from text is finite and
// prints back to itself; a page binds at most its three values; a document
// date is a real calendar day that reads back the same from its DATETIME
// text. (The reporting period is bound as values, never spliced into SQL.)
#include "fuzz/common/fuzz_check.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/sql_param.hpp"
#include "writes/document_headers.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using bridge::Json;

constexpr std::string_view kTarget = "values";

[[noreturn]] void fail(std::string_view what) { bridge::fuzz::fail(kTarget, what); }

// Optional sign and ASCII digits after trimming, as a 128-bit value; nullopt
// when the text is no such integer or does not fit int64.
std::optional<std::int64_t> reference_integer(const std::string& raw) {
  const std::string text = bridge::trim(raw);
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  __int128 value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > (static_cast<__int128>(1) << 64)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int64_t>::min() ||
      value > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(value);
}

void check_int(const Json& value) {
  std::optional<std::int64_t> got;
  try {
    got = bridge::read_int(value);
  } catch (const bridge::BridgeError&) {
  }
  if (bridge::_safe_int(value, 7) != got.value_or(7)) fail("_safe_int differs from read_int");
  if (value.is_string()) {
    if (got != reference_integer(value.get<std::string>())) fail("integer text misread");
  } else if (value.is_boolean()) {
    if (got != (value.get<bool>() ? 1 : 0)) fail("boolean misread");
  } else if (value.is_number_float()) {
    const double d = std::trunc(value.get<double>());
    const bool fits = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    if (fits != got.has_value()) fail("float range misjudged");
    if (got && static_cast<double>(*got) != d) fail("float not truncated toward zero");
  } else if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (got.has_value() != (u <= std::numeric_limits<std::int64_t>::max())) fail("unsigned range");
    if (got && static_cast<std::uint64_t>(*got) != u) fail("unsigned misread");
  } else if (value.is_number_integer()) {
    if (got != value.get<std::int64_t>()) fail("integer misread");
  } else if (got) {
    fail("integer read from a list, a map or null");
  }
}

void check_number(const Json& value) {
  double got = 0;
  try {
    got = bridge::read_number(value);
  } catch (const bridge::BridgeError&) {
    if (value.is_number()) fail("JSON number refused");
    return;
  }
  if (value.is_number()) return;
  if (!value.is_string()) fail("number read from a non-number, non-text value");
  if (!std::isfinite(got)) fail("non-finite number from text");
  const std::string shown = bridge::format_double(got);
  if (bridge::read_number(Json(shown)) != got) fail("number does not print back to itself");
}

void check_params(const Json& params) {
  (void)bridge::_top(params);
  (void)bridge::read_offset(params);
  const bridge::sql::Page page = bridge::sql::Page::from(params, true);
  if (page.offset() < 0) fail("negative offset kept");
  if (page.top().values.size() + page.fetch().values.size() > 2) fail("page values");
  if (const auto text = bridge::text_param(params, "search")) {
    if (text->empty()) fail("empty text_param given");
    if (const auto pattern = bridge::search_pattern(params); pattern != "%" + *text + "%") {
      fail("search pattern does not wrap the text");
    }
  }
}

void check_date_text(std::string_view text) {
  const auto date = bridge::writes::parse_date_text(text);
  if (!date) return;
  if (date->month() < 1 || date->month() > 12 || date->day() < 1 || date->day() > 31) {
    fail("impossible date accepted");
  }
  const std::string shown = bridge::writes::datetime_text(*date);
  if (shown.size() != 19 || shown.substr(10) != " 00:00:00") fail("DATETIME text malformed");
  if (bridge::sql::SqlDate::parse(shown.substr(0, 10)) != date) fail("date does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(bridge::fuzz::as_text(data, size));
  const Json as_text_value = text;
  check_int(as_text_value);
  check_number(as_text_value);
  check_date_text(text);
  (void)bridge::sql::SqlDate::parse(text);
  check_params(Json{{"limit", text}, {"offset", text}, {"search", text}, {"date_fin", text}});

  Json value;
  try {
    value = bridge::parse_bounded(text);
  } catch (const Json::exception&) {
    return 0;
  }
  check_int(value);
  check_number(value);
  (void)bridge::to_text(value);
  if (value.is_object()) {
    check_params(value);
    for (const auto& [key, member] : value.items()) {
      check_int(member);
      check_number(member);
      if (member.is_string()) check_date_text(member.get<std::string>());
    }
  } else {
    check_params(Json{{"limit", value}, {"skip", value}, {"date_debut", value}});
  }
  return 0;
}
