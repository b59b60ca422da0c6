#include "runtime/net/http_client.hpp"
#include "runtime/net/url.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::net {

namespace {

constexpr std::size_t kShownBodyChars = 300;

}  // namespace

std::string failure_text(const HttpRequest& request, const std::string& reason) {
  return without_query(
      fmt::format("Requête HTTP {} {} échouée: {}", request.method, request.url, reason),
      request.url);
}

HttpRequest json_post(std::string url, const Json& body, std::chrono::milliseconds timeout,
                      TlsOptions tls) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = dump_frame(body);
  request.content_type = "application/json";
  request.timeout = timeout;
  request.tls = std::move(tls);
  return request;
}

std::string describe_status(const HttpResponse& response) {
  // The cut goes back to the start of a UTF-8 sequence it would split.
  std::size_t cut = std::min(response.body.size(), kShownBodyChars);
  for (int back = 0; back < 3 && cut > 0 && cut < response.body.size() &&
                     (static_cast<unsigned char>(response.body[cut]) & 0xC0U) == 0x80U;
       ++back) {
    --cut;
  }
  std::string body = response.body.substr(0, cut);
  return body.empty() ? fmt::format("HTTP {}", response.status)
                      : fmt::format("HTTP {}: {}", response.status, body);
}

}  // namespace bridge::net
