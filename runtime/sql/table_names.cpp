#include "runtime/sql/table_names.hpp"

#include "runtime/core/values.hpp"

namespace bridge::sql {

namespace {

std::string strip_brackets(std::string_view text) {
  const size_t begin = text.find_first_not_of("[]");
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of("[]");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::pair<std::string, std::string> _split_table_name(std::string_view name) {
  const std::string bare = strip_brackets(trim(name));
  const size_t dot = bare.find('.');
  if (dot == std::string::npos) return {"dbo", bare};
  return {strip_brackets(std::string_view(bare).substr(0, dot)),
          strip_brackets(std::string_view(bare).substr(dot + 1))};
}

std::string _quote_sql_name(std::string_view name) {
  std::string out = "[";
  for (const char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  out += ']';
  return out;
}

std::string _full_table_name(std::string_view schema, std::string_view table) {
  return _quote_sql_name(schema) + "." + _quote_sql_name(table);
}

}  // namespace bridge::sql
