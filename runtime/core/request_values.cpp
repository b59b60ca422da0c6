#include "runtime/core/request_values.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge {

namespace {

constexpr std::int64_t kDefaultLimit = 50;

}  // namespace

std::int64_t _safe_int(const Json& value, std::int64_t fallback) {
  try {
    return read_int(value);
  } catch (const BridgeError&) {
    return fallback;
  }
}

std::int64_t _top(const Json& params) { return _safe_int(member(params, "limit"), kDefaultLimit); }

std::int64_t read_offset(const Json& params) {
  return _safe_int(first_set({&member(params, "offset"), &member(params, "skip")}), 0);
}

bool given(const Json& value) {
  return !value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty());
}

std::optional<std::string> text_param(const Json& params, std::string_view key) {
  const Json& value = member(params, key);
  if (value.is_null()) return std::nullopt;
  std::string text = to_text(value);
  if (text.empty()) return std::nullopt;
  return text;
}

std::vector<std::string> listed_texts(const Json& value) {
  std::vector<std::string> items;
  const auto keep = [&](std::string_view text) {
    std::string item = trim(text);
    if (!item.empty()) items.push_back(std::move(item));
  };
  if (value.is_array()) {
    for (const Json& item : value) keep(to_text(item));
  } else if (!value.is_null()) {
    const std::string text = to_text(value);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t comma = std::min(text.find(',', start), text.size());
      keep(std::string_view(text).substr(start, comma - start));
      start = comma + 1;
    }
  }
  return items;
}

std::optional<std::string> search_pattern(const Json& params) {
  auto search = text_param(params, "search");
  if (!search) return std::nullopt;
  return "%" + *search + "%";
}

int smallint_code(std::int64_t value, std::string_view key) {
  constexpr std::int64_t kMin = -32768;
  constexpr std::int64_t kMax = 32767;
  if (value < kMin || value > kMax) {
    throw BridgeError(
        fmt::format("{} hors limites: {} (attendu entre {} et {})", key, value, kMin, kMax));
  }
  return static_cast<int>(value);
}

}  // namespace bridge
