#pragma once

#include "runtime/core/json.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/tls_options.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace bridge::net {

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::string body;
  std::string content_type;                  // sent when not empty
  std::string accept;                        // sent when not empty
  std::chrono::milliseconds timeout{10000};  // the whole exchange
  TlsOptions tls;
};

// Any status: callers decide what an error status means and may show its body.
struct HttpResponse {
  int status = 0;
  std::string body;
  std::string content_type;  // the Content-Type header, "" when absent

  bool ok() const { return status >= 200 && status < 300; }
};

// The request could not be carried out (bad URL, DNS, connection, TLS,
// timeout). The text never holds the URL's query.
class HttpError : public BridgeError {
 public:
  using BridgeError::BridgeError;
};

// Runs on the calling coroutine's executor.
boost::asio::awaitable<HttpResponse> fetch(HttpRequest request);
// Blocking form for worker threads and the setup wizard (own event loop).
HttpResponse fetch_sync(HttpRequest request);

HttpRequest json_post(std::string url, const Json& body, std::chrono::milliseconds timeout,
                      TlsOptions tls = {});

// "Requête HTTP <method> <url> échouée: <reason>", the URL without its query:
// the text of an HttpError.
std::string failure_text(const HttpRequest& request, const std::string& reason);

// "HTTP 403: <start of the body>", for error messages.
std::string describe_status(const HttpResponse& response);

}  // namespace bridge::net
