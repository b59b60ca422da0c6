#include "testing/sqlserver_standin/driver/connection_string.hpp"

#include <algorithm>
#include <cctype>

#include "testing/sqlserver_standin/driver/diagnostics.hpp"

namespace standin::odbc {

namespace {

std::string lower_trimmed(std::string_view s) {
  auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t");
  std::string out(s.substr(first, last - first + 1));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

ConnectionString ConnectionString::parse(std::string_view text) {
  ConnectionString result;
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    if (eq == std::string_view::npos) break;  // trailing text without '=' carries no key
    std::string key = lower_trimmed(text.substr(i, eq - i));
    i = eq + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string value;
    if (i < text.size() && text[i] == '{') {
      // Braced value: '}}' stands for '}', a lone '}' ends it.
      ++i;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '}') {
          if (i + 1 < text.size() && text[i + 1] == '}') {
            value += '}';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) throw driver_error("08001", "Syntaxe de chaîne de connexion non valide");
      while (i < text.size() && text[i] != ';') ++i;
    } else {
      size_t end = text.find(';', i);
      if (end == std::string_view::npos) end = text.size();
      value = std::string(text.substr(i, end - i));
      while (!value.empty() && value.back() == ' ') value.pop_back();
      i = end;
    }
    if (i < text.size()) ++i;  // the ';'
    if (!key.empty() && !result.values_.count(key)) result.values_[key] = value;
  }
  return result;
}

std::optional<std::string> ConnectionString::get(std::string_view key) const {
  auto it = values_.find(lower_trimmed(key));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool ConnectionString::flag(std::string_view key, bool fallback) const {
  auto v = get(key);
  if (!v) return fallback;
  std::string l = lower_trimmed(*v);
  return l == "yes" || l == "true" || l == "1" || l == "mandatory" || l == "strict";
}

}  // namespace standin::odbc
