#include "runtime/net/proxy.hpp"

#include "runtime/core/log.hpp"

#include <fmt/format.h>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>

namespace bridge::net {
namespace {

namespace ip = boost::asio::ip;

// Shorter passwords are not registered as log secrets: masking every
// occurrence of a short word would mangle unrelated lines. Lines never carry
// the credentials in the first place.
constexpr std::size_t kMinSecretLength = 6;

std::mutex& setting_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& setting() {
  static std::string url;
  return url;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::string_view text = trimmed(value);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX sequences decoded; nullopt for a broken one.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string base64(std::string_view bytes) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16U) |
                   (static_cast<unsigned char>(bytes[i + 1]) << 8U) |
                   static_cast<unsigned char>(bytes[i + 2]);
    for (const unsigned shift : {18U, 12U, 6U, 0U}) out += kAlphabet[(n >> shift) & 63U];
  }
  if (i + 1 == bytes.size()) {
    const auto n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16U;
    out += kAlphabet[(n >> 18U) & 63U];
    out += kAlphabet[(n >> 12U) & 63U];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const auto n = (static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16U) |
                   (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8U);
    out += kAlphabet[(n >> 18U) & 63U];
    out += kAlphabet[(n >> 12U) & 63U];
    out += kAlphabet[(n >> 6U) & 63U];
    out += '=';
  }
  return out;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::optional<ip::address> ip_literal(const std::string& host) {
  boost::system::error_code ec;
  const auto address = ip::make_address(host, ec);
  if (ec) return std::nullopt;
  return address;
}

// One NO_PROXY entry against the target's host (lower-cased, without a
// final dot) and port.
bool entry_matches(std::string_view entry, const std::string& host, const std::string& port) {
  if (entry == "*") return true;
  std::string name(entry);
  // A port, unless the entry is a bare IPv6 address (several colons).
  if (name.front() == '[') {
    const auto close = name.find(']');
    if (close == std::string::npos) return false;
    const std::string rest = name.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || rest.substr(1) != port)) return false;
    name = name.substr(1, close - 1);
  } else if (std::count(name.begin(), name.end(), ':') == 1) {
    const auto colon = name.find(':');
    if (!all_digits(name.substr(colon + 1)) || name.substr(colon + 1) != port) return false;
    name.erase(colon);
  }
  const auto target_ip = ip_literal(host);
  if (const auto slash = name.find('/'); slash != std::string::npos) {
    if (!target_ip || !all_digits(name.substr(slash + 1))) return false;
    boost::system::error_code ec;
    if (target_ip->is_v4()) {
      const auto block = ip::make_network_v4(name, ec);
      if (ec) return false;
      const auto mine = ip::make_network_v4(target_ip->to_v4(), block.prefix_length());
      return mine.network() == block.network();
    }
    const auto block = ip::make_network_v6(name, ec);
    if (ec) return false;
    const auto mine = ip::make_network_v6(target_ip->to_v6(), block.prefix_length());
    return mine.network() == block.network();
  }
  if (const auto entry_ip = ip_literal(name)) return target_ip && *target_ip == *entry_ip;
  if (name.rfind("*.", 0) == 0) name.erase(0, 2);
  if (!name.empty() && name.front() == '.') name.erase(0, 1);
  if (!name.empty() && name.back() == '.') name.pop_back();
  name = lower(name);
  if (name.empty()) return false;
  return host == name || (host.size() > name.size() &&
                          host.compare(host.size() - name.size(), name.size(), name) == 0 &&
                          host[host.size() - name.size() - 1] == '.');
}

}  // namespace

Proxy parse_proxy_url(std::string_view text, std::string_view source) {
  std::string_view rest = trimmed(text);
  // Whatever precedes the last "@" of the authority is credentials: messages
  // show the URL without it.
  const auto scheme_end = rest.find("://");
  const std::string scheme =
      scheme_end == std::string_view::npos ? "http" : lower(rest.substr(0, scheme_end));
  if (scheme_end != std::string_view::npos) rest.remove_prefix(scheme_end + 3);
  const auto authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  const std::string_view tail =
      authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  std::string_view credentials;
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    credentials = authority.substr(0, at);
    authority.remove_prefix(at + 1);
  }
  const std::string shown_input = scheme + "://" + std::string(authority);
  const auto invalid = [&](std::string_view why) {
    return BridgeError(fmt::format("{} invalide ({}): {}", source, shown_input, why));
  };
  if (scheme != "http") {
    throw invalid("seuls les proxys http:// sont pris en charge (tunnel CONNECT)");
  }
  if (!tail.empty() && tail != "/") throw invalid("un proxy s'indique sans chemin");

  Proxy proxy;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) throw invalid("adresse IPv6 mal fermée");
    proxy.host.assign(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && after.front() != ':') throw invalid("port illisible");
    if (!after.empty()) proxy.port.assign(after.substr(1));
  } else {
    const auto colon = authority.rfind(':');
    proxy.host.assign(authority.substr(0, colon));
    if (colon != std::string_view::npos) proxy.port.assign(authority.substr(colon + 1));
  }
  if (proxy.host.empty()) throw invalid("hôte manquant");
  if (proxy.port.empty()) proxy.port = "80";
  if (!all_digits(proxy.port) || proxy.port.size() > 5 || std::stoi(proxy.port) == 0 ||
      std::stoi(proxy.port) > 65535) {
    throw invalid("port illisible");
  }
  const std::string host_text =
      proxy.host.find(':') != std::string::npos ? "[" + proxy.host + "]" : proxy.host;
  proxy.shown = "http://" + host_text + ":" + proxy.port;
  proxy.source = std::string(source);

  if (!credentials.empty()) {
    const auto colon = credentials.find(':');
    const auto user = percent_decoded(credentials.substr(0, colon));
    const auto password = percent_decoded(
        colon == std::string_view::npos ? std::string_view() : credentials.substr(colon + 1));
    if (!user || !password) throw invalid("identifiants mal encodés (séquence % invalide)");
    proxy.authorization = "Basic " + base64(*user + ":" + *password);
    if (password->size() >= kMinSecretLength) log::add_secret(*password);
  }
  return proxy;
}

void set_proxy_url(const std::string& url) {
  const std::string_view value = trimmed(url);
  const std::lock_guard lock(setting_mutex());
  setting() = std::string(value);
}

std::optional<Proxy> configured_proxy() {
  std::string configured;
  {
    const std::lock_guard lock(setting_mutex());
    configured = setting();
  }
  if (!configured.empty()) return parse_proxy_url(configured, "proxy_url");
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    if (const auto value = env(name)) return parse_proxy_url(*value, name);
  }
  return std::nullopt;
}

bool bypasses_proxy(std::string_view no_proxy, const Url& target) {
  std::string host = lower(target.host);
  if (!host.empty() && host.back() == '.') host.pop_back();
  std::size_t start = 0;
  while (start < no_proxy.size()) {
    const auto end = no_proxy.find_first_of(", \t", start);
    const std::string_view entry = no_proxy.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!entry.empty() && entry_matches(entry, host, target.port)) return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

std::optional<Proxy> proxy_for(const Url& target) {
  if (!target.secure()) return std::nullopt;
  auto proxy = configured_proxy();
  if (!proxy) return std::nullopt;
  for (const char* name : {"NO_PROXY", "no_proxy"}) {
    if (const auto value = env(name)) {
      if (bypasses_proxy(*value, target)) return std::nullopt;
      break;  // the upper-case variable wins when both are set
    }
  }
  return proxy;
}

}  // namespace bridge::net
