#include "runtime/net/url.hpp"

#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace bridge::net {
namespace {

std::string default_port(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  return {};
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty() || from == to) return;
  for (auto pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

std::string_view strip_query(std::string_view url) { return url.substr(0, url.find('?')); }

}  // namespace

std::string Url::host_header() const {
  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return port == default_port(scheme) ? shown : shown + ":" + port;
}

Url parse_url(std::string_view url) {
  const auto invalid = [&] {
    return BridgeError(fmt::format("URL invalide: {}", strip_query(url)));
  };
  const auto sep = url.find("://");
  if (sep == std::string_view::npos || sep == 0) throw invalid();
  Url out;
  out.scheme.assign(url.substr(0, sep));
  std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (default_port(out.scheme).empty()) throw invalid();

  std::string_view rest = url.substr(sep + 3);
  const auto path_start = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, path_start);
  out.target = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
  if (out.target.front() == '?') out.target.insert(0, "/");

  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) throw invalid();
    out.host.assign(authority.substr(1, close - 1));
    authority.remove_prefix(close + 1);
    if (!authority.empty() && authority.front() != ':') throw invalid();
    if (!authority.empty()) out.port.assign(authority.substr(1));
  } else {
    const auto colon = authority.rfind(':');
    out.host.assign(authority.substr(0, colon));
    if (colon != std::string_view::npos) out.port.assign(authority.substr(colon + 1));
  }
  if (out.host.empty()) throw invalid();
  if (out.port.empty()) out.port = default_port(out.scheme);
  if (!std::all_of(out.port.begin(), out.port.end(),
                   [](unsigned char c) { return std::isdigit(c) != 0; })) {
    throw invalid();
  }
  return out;
}

std::string without_query(std::string text, std::string_view url) {
  const auto query = url.find('?');
  if (query == std::string_view::npos) return text;
  replace_all(text, url, strip_query(url));
  // Texts built from the request line repeat only the query.
  replace_all(text, url.substr(query), "");
  return text;
}

}  // namespace bridge::net
