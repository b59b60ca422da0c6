#pragma once

// REST client of the FNE certification service: certifies sales invoices and
// purchase slips, requests refunds, reads a certification's status and tests
// the connection. Every exchange is recorded in the certification store the
// host hands over; failures of a certification go to the store and, once per
// failed operation, to the FNE error log. The network operations return
// result maps and never throw.

#include "fne/fne_error_log.hpp"
#include "runtime/core/json.hpp"
#include "runtime/net/http_connection.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bridge::fne {

// The certification store of the host. The client relies on none of these
// succeeding: a failure is logged as a warning and the call goes on.
class FneDB {
 public:
  virtual ~FneDB() = default;
  // One HTTP exchange or transport failure (the key already masked).
  virtual void log_api_call(const Json& record) = 0;
  // {status: "error", error_message, response_json?, request_json?}.
  virtual void update_certification(std::int64_t cert_id, const Json& fields) = 0;
  virtual void update_balance_sticker(const Json& value) = 0;
  // A map holding `balance_sticker`, or null when there is no configuration.
  virtual Json get_config() = 0;
};

// What the written value of the bearer key is replaced with in every record.
inline constexpr std::string_view kMaskedAuthorization = "Bearer ********";

struct FneClientOptions {
  std::chrono::milliseconds timeout{30000};                  // reading one answer
  std::optional<std::chrono::milliseconds> connect_timeout;  // defaults to `timeout`
  std::chrono::milliseconds probe_timeout{30000};            // test_connection
  std::chrono::milliseconds first_retry_wait{1000};          // doubled at each retry
  std::function<void(std::chrono::milliseconds)> sleeper;    // default: sleeps the thread
  // The key travels only over verified https; plain http only for a test gateway.
  bool allow_http = false;
  net::TlsOptions tls;
  // The error log to write to; null function or null result: none. Default:
  // the shared journal, created on first use.
  std::function<FneErrorLog*()> error_log = [] { return &get_error_log(); };
};

class FneApiClient {
 public:
  // Nothing is sent. `db` must outlive the client.
  FneApiClient(std::string api_key, const std::string& base_url, FneDB& db,
               FneClientOptions options = {});

  static std::string normalize_base_url(std::string_view base_url);
  static std::string _build_endpoint_probe_url(std::string_view base_url);

  const std::string& base_url() const { return base_url_; }

  Json test_connection();
  Json sign_invoice(const Json& invoice_data, std::optional<std::int64_t> cert_id = std::nullopt);
  Json sign_purchase_slip(const Json& slip_data,
                          std::optional<std::int64_t> cert_id = std::nullopt) {
    return sign_invoice(slip_data, cert_id);
  }
  Json refund_invoice(const std::string& fne_invoice_id, const Json& items,
                      std::optional<std::int64_t> cert_id = std::nullopt,
                      const std::string& commercial_message = "");
  Json get_invoice_status(const std::string& reference);
  Json get_balance_sticker();

  // The JSON body of a 200 or 201 answer; throws FneApiError otherwise.
  Json _make_request(const std::string& method, const std::string& endpoint,
                     const Json& data = nullptr, int retries = 3,
                     std::optional<std::int64_t> cert_id = std::nullopt);

  // Connections opened so far: one while the service keeps it alive.
  int connections_opened() const { return connection_.connections_opened(); }

 private:
  net::HeaderList _get_headers() const;
  Json masked_headers() const;
  void _log_request(std::optional<std::int64_t> cert_id, const std::string& method,
                    const std::string& url, const std::string& endpoint, const Json& data,
                    std::int64_t duration_ms, const net::HttpResponse* response, const Json& error);
  // `journal`: also writes the one error-log entry of the failed operation.
  void _update_certification_error(std::optional<std::int64_t> cert_id,
                                   const std::string& error_message, const Json& response_payload,
                                   const Json& request_data, bool journal);
  // Refuses a base URL over which the key would leave unprotected.
  void check_transport() const;
  void hand_balance_sticker(const Json& result);
  std::string timeout_text() const;

  std::string api_key_;
  std::string base_url_;
  FneDB& db_;
  FneClientOptions options_;
  net::PersistentConnection connection_;
};

// `id` as one percent-encoded path segment; throws FneValidationError for an
// empty identifier, control characters or a "." or ".." segment.
std::string path_segment(std::string_view id);

}  // namespace bridge::fne
