#include "fne/fne_api_client.hpp"

#include "fne/fne_answers.hpp"
#include "fne/fne_errors.hpp"
#include "fne/payload_checks.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/net/url.hpp"

#include <fmt/format.h>
#include <boost/core/demangle.hpp>

#include <thread>
#include <typeinfo>

namespace bridge::fne {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSignEndpoint = "/external/invoices/sign";

net::ConnectionOptions connection_options(const FneClientOptions& options) {
  return net::ConnectionOptions{options.connect_timeout.value_or(options.timeout), options.timeout,
                                options.tls};
}

std::string last_segment(std::string_view endpoint) {
  const auto slash = endpoint.rfind('/');
  return std::string(slash == std::string_view::npos ? endpoint : endpoint.substr(slash + 1));
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Why a transport failure happened, as the records and the final error name it.
struct TransportFailure {
  std::string text;
  Json payload;
  std::string final_message;
};

}  // namespace

std::string path_segment(std::string_view id) {
  if (id.empty()) throw FneValidationError("Identifiant FNE vide");
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      throw FneValidationError("Identifiant FNE invalide: caractère de contrôle");
    }
  }
  // Servers may decode "%2F" back to "/": a dot part would then climb the path.
  std::size_t start = 0;
  while (start <= id.size()) {
    const std::size_t end = std::min(id.find_first_of("/\\", start), id.size());
    const std::string_view part = id.substr(start, end - start);
    if (part == "." || part == "..") {
      throw FneValidationError("Identifiant FNE invalide: segment « . » ou « .. »");
    }
    start = end + 1;
  }
  std::string out;
  for (const char c : id) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    out += unreserved ? std::string(1, c) : fmt::format("%{:02X}", byte);
  }
  return out;
}

FneApiClient::FneApiClient(std::string api_key, const std::string& base_url, FneDB& db,
                           FneClientOptions options)
    : api_key_(std::move(api_key)),
      base_url_(normalize_base_url(base_url)),
      db_(db),
      options_(std::move(options)),
      connection_(connection_options(options_)) {
  // Log lines never carry the key; this guards against one that would.
  log::add_secret(api_key_);
  if (!options_.sleeper) {
    options_.sleeper = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
  }
}

std::string FneApiClient::normalize_base_url(std::string_view base_url) {
  std::string out = trim(base_url);
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

std::string FneApiClient::_build_endpoint_probe_url(std::string_view base_url) {
  const std::string base = normalize_base_url(base_url);
  if (ends_with(base, "/external/invoices")) return base + "/sign";
  if (ends_with(base, kSignEndpoint)) return base;
  return base + std::string(kSignEndpoint);
}

net::HeaderList FneApiClient::_get_headers() const {
  return {{"Content-Type", "application/json"},
          {"Accept", "application/json"},
          {"Authorization", "Bearer " + api_key_}};
}

Json FneApiClient::masked_headers() const {
  Json out = Json::object();
  for (const auto& [name, value] : _get_headers()) {
    out[name] = name == "Authorization" ? Json(kMaskedAuthorization) : Json(value);
  }
  return out;
}

void FneApiClient::check_transport() const {
  net::Url url;
  try {
    url = net::parse_url(base_url_);
  } catch (const BridgeError& e) {
    throw FneApiError(fmt::format("URL FNE invalide: {}", e.what()));
  }
  if (url.scheme == "https") return;
  if (url.scheme == "http" && options_.allow_http) return;
  throw FneApiError(
      "URL FNE refusée: la clé API ne circule qu'en https (http n'est permis que pour une "
      "passerelle de test explicitement autorisée)");
}

std::string FneApiClient::timeout_text() const {
  const auto ms = options_.timeout.count();
  const std::string seconds =
      ms % 1000 == 0 ? std::to_string(ms / 1000) : format_double(static_cast<double>(ms) / 1000.0);
  return fmt::format("Timeout après {}s", seconds);
}

void FneApiClient::_log_request(std::optional<std::int64_t> cert_id, const std::string& method,
                                const std::string& url, const std::string& endpoint,
                                const Json& data, std::int64_t duration_ms,
                                const net::HttpResponse* response, const Json& error) {
  try {
    Json record = {{"certification_id", cert_id ? Json(*cert_id) : Json(nullptr)},
                   {"action", last_segment(endpoint)},
                   {"endpoint", url},
                   {"http_method", method},
                   {"request_headers", masked_headers()},
                   {"request_body", data.is_null() ? Json::object() : data},
                   {"duration_ms", duration_ms},
                   {"error", error}};
    if (response != nullptr) {
      record["response_status"] = response->status;
      record["response_body"] = _extract_response_payload(response->body);
    }
    db_.log_api_call(record);
  } catch (const std::exception& e) {
    log::warning("Erreur logging API: {}", e.what());
  }
}

void FneApiClient::_update_certification_error(std::optional<std::int64_t> cert_id,
                                               const std::string& error_message,
                                               const Json& response_payload,
                                               const Json& request_data, bool journal) {
  if (!cert_id) return;
  Json fields = {{"status", "error"},
                 {"error_message", error_message.empty() ? "Erreur inconnue" : error_message}};
  if (!response_payload.is_null()) fields["response_json"] = response_payload;
  if (!request_data.is_null()) fields["request_json"] = request_data;
  try {
    db_.update_certification(*cert_id, fields);
  } catch (const std::exception& e) {
    log::warning("Erreur update_certification (error): {}", e.what());
    return;
  }
  if (!journal || !options_.error_log) return;
  try {
    FneErrorLog* journal_log = options_.error_log();
    if (journal_log == nullptr) return;
    ErrorEntry entry;
    entry.error_type = "api";
    entry.error_message = error_message.empty() ? "Erreur API inconnue" : error_message;
    const Json& piece = member(request_data, "do_piece");
    entry.do_piece = is_set(piece) ? piece : member(request_data, "reference");
    entry.invoice_type = member(request_data, "invoiceType");
    entry.stage = "api_call";
    const bool empty_payload =
        response_payload.is_null() || (response_payload.is_object() && response_payload.empty());
    entry.error_details = empty_payload ? Json(nullptr) : Json(dump_log(response_payload));
    entry.user_action = "fne_api_client";
    entry.certification_id = *cert_id;
    entry.context_data = Json{{"payload", request_data}};
    journal_log->log_error(entry);
  } catch (const std::exception& e) {
    log::warning("Impossible d'enregistrer l'erreur API dans le journal: {}", e.what());
  }
}

Json FneApiClient::_make_request(const std::string& method, const std::string& endpoint,
                                 const Json& data, int retries,
                                 std::optional<std::int64_t> cert_id) {
  check_transport();
  const std::string url = base_url_ + endpoint;
  // A POST may certify or refund: once it may have reached the service it is
  // never sent again, so one invoice cannot be certified twice.
  const bool resend_safe = method == "GET";
  const int attempts = std::max(retries, 1);
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    log::debug("📤 REQUÊTE {} {} (Essai {}){}", method, endpoint, attempt,
               data.is_null() ? std::string() : ": " + dump_log(data));
    const auto started = Clock::now();
    const auto elapsed_ms = [&started] {
      return static_cast<std::int64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    };
    std::optional<TransportFailure> failure;
    bool sent = false;
    net::HttpResponse response;
    try {
      if (method != "GET" && method != "POST") {
        throw BridgeError(fmt::format("Méthode HTTP non supportée: {}", method));
      }
      response = connection_.exchange(method, url, _get_headers(),
                                      method == "POST" ? dump_frame(data) : std::string());
    } catch (const net::ExchangeError& e) {
      sent = e.stage() == net::FailureStage::AfterSend;
      log::warning("FNE: échec de transport (essai {}): {}", attempt, e.what());
      if (e.kind() == net::FailureKind::Timeout) {
        failure = TransportFailure{timeout_text(), Json{{"error", "timeout"}}, timeout_text()};
      } else if (e.kind() == net::FailureKind::Connection) {
        const std::string text = "Erreur de connexion au serveur FNE";
        failure = TransportFailure{text, Json{{"error", "connection_error"}}, text};
      } else {
        failure = TransportFailure{e.what(), Json{{"error", e.what()}},
                                   fmt::format("Erreur requête: {}", e.what())};
      }
    } catch (const std::exception& e) {
      failure = TransportFailure{e.what(), Json{{"error", e.what()}},
                                 fmt::format("Erreur requête: {}", e.what())};
    }

    if (failure) {
      _log_request(std::nullopt, method, url, endpoint, data, elapsed_ms(), nullptr, failure->text);
      _update_certification_error(cert_id, failure->text, failure->payload, data, false);
      if (sent && !resend_safe) {
        throw FneApiError(
            fmt::format("État inconnu: {} après l'envoi de la requête. Vérifiez le statut de la "
                        "facture auprès de la FNE avant tout nouvel envoi",
                        failure->text),
            0, Json{{"error", "unknown_state"}, {"cause", failure->payload["error"]}});
      }
      if (attempt < attempts) {
        options_.sleeper(options_.first_retry_wait * (1LL << (attempt - 1)));
        continue;
      }
      throw FneApiError(failure->final_message, 0);
    }

    const std::int64_t duration = elapsed_ms();
    _log_request(std::nullopt, method, url, endpoint, data, duration, &response, nullptr);
    try {
      const bool success_status = response.status == 200 || response.status == 201;
      if (!success_status) {
        _log_request(cert_id, method, url, endpoint, data, duration, &response, nullptr);
        if (cert_id) {
          const Json payload = _extract_response_payload(response.body);
          std::string message = to_text(member(payload, "message"));
          if (message.empty()) message = to_text(member(payload, "error"));
          if (message.empty()) message = fmt::format("Erreur HTTP {}", response.status);
          _update_certification_error(cert_id, message, payload, data, false);
        }
      }
      const Json reading =
          read_api_answer(response.status, response.content_type, response.body, url, endpoint);
      if (member(reading, "ok") == true) return reading["result"];
      log::error("{}", to_text(reading["log_line"]));
      if (success_status) {
        _update_certification_error(cert_id, "Réponse API non JSON", reading["details"], data,
                                    false);
      }
      raise_api_error(reading);
    } catch (const FneApiError& e) {
      // HTTP answers are final: never retried.
      _update_certification_error(
          cert_id, e.message(),
          Json{{"details", e.details()}, {"url", url}, {"endpoint", endpoint}}, data, false);
      throw;
    }
  }
  throw FneApiError("Erreur requête: aucune tentative", 0);  // unreachable: attempts >= 1
}

void FneApiClient::hand_balance_sticker(const Json& result) {
  if (!result.is_object() || !result.contains("balance_sticker")) return;
  try {
    db_.update_balance_sticker(result["balance_sticker"]);
  } catch (const std::exception& e) {
    log::warning("Erreur update_balance_sticker: {}", e.what());
  }
}

Json FneApiClient::sign_invoice(const Json& invoice_data, std::optional<std::int64_t> cert_id) {
  try {
    Json checked = invoice_data;  // the checks normalise in place
    _validate_invoice_data(checked);
    const Json result =
        _make_request("POST", std::string(kSignEndpoint), _clean_payload(checked), 3, cert_id);
    Json out = read_certification_result(result, 200, true);
    hand_balance_sticker(result);
    return out;
  } catch (const FneApiError& e) {
    log::error("FneApi Error: {} (status={})", e.message(), e.status_code());
    _update_certification_error(cert_id, e.message(),
                                Json{{"details", e.details()}, {"status_code", e.status_code()}},
                                invoice_data, true);
    return Json{{"success", false},
                {"error", e.message()},
                {"status_code", e.status_code()},
                {"details", e.details()}};
  } catch (const std::exception& e) {
    log::error("Erreur inattendue dans sign_invoice: {}", e.what());
    log::debug("Trace: {}: {}", boost::core::demangle(typeid(e).name()), e.what());
    _update_certification_error(cert_id, e.what(), Json{{"error", e.what()}}, invoice_data, true);
    return Json{{"success", false}, {"error", e.what()}};
  }
}

Json FneApiClient::refund_invoice(const std::string& fne_invoice_id, const Json& items,
                                  std::optional<std::int64_t> cert_id,
                                  const std::string& commercial_message) {
  const Json request = {{"fne_invoice_id", fne_invoice_id}, {"items", items}};
  try {
    Json body = {{"items", items}};
    if (!commercial_message.empty()) body["commercialMessage"] = commercial_message;
    const Json result = _make_request(
        "POST", "/external/invoices/" + path_segment(fne_invoice_id) + "/refund", body);
    Json out = read_certification_result(result, 200, false);
    hand_balance_sticker(result);
    return out;
  } catch (const FneApiError& e) {
    log::error("FneApi Error: {} (status={})", e.message(), e.status_code());
    _update_certification_error(cert_id, e.message(), Json{{"error", e.details()}}, request, true);
    return Json{{"success", false},
                {"error", e.message()},
                {"status_code", e.status_code()},
                {"details", e.details()}};
  } catch (const std::exception& e) {
    log::error("Erreur inattendue dans refund_invoice: {}", e.what());
    _update_certification_error(cert_id, e.what(), Json{{"error", e.what()}}, request, true);
    return Json{{"success", false}, {"error", e.what()}};
  }
}

Json FneApiClient::get_invoice_status(const std::string& reference) {
  try {
    const Json result = _make_request("GET", "/external/invoices/" + path_segment(reference));
    const Json& invoice = member(result, "invoice");
    return Json{{"success", true},
                {"invoice", invoice.is_null() ? Json::object() : invoice},
                {"full_response", result}};
  } catch (const std::exception& e) {
    return Json{{"success", false}, {"error", e.what()}};
  }
}

Json FneApiClient::test_connection() {
  const std::string probe_url = _build_endpoint_probe_url(base_url_);
  try {
    check_transport();
    const net::HttpResponse response =
        connection_.exchange("GET", probe_url, _get_headers(), "", options_.probe_timeout);
    return read_probe_answer(base_url_, probe_url, response.status, response.content_type,
                             response.body);
  } catch (const std::exception& e) {
    return Json{{"success", false}, {"message", e.what()}};
  }
}

Json FneApiClient::get_balance_sticker() {
  const Json config = db_.get_config();
  if (!config.is_object()) return 0;
  const Json& value = member(config, "balance_sticker");
  return value.is_null() ? Json(0) : value;
}

}  // namespace bridge::fne
