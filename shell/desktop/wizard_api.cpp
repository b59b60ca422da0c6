/*
 * Talks to the onboarding API for the wizard and turns the outcome into a Feedback to display.
 * Both public calls build a JSON request, fetch it synchronously and pass the reply through
 * decode(), which throws on an HTTP error. check_slug() and register_company() catch standard
 * exceptions and return them as messages. Since the fetch blocks, the calling thread waits for the
 * reply or the timeout.
 */
#include "runtime/core/log.hpp"
#include "runtime/net/http_client.hpp"
#include "shell/desktop/wizard_logic.hpp"
#include "shell/desktop/wizard_services.hpp"

#include <fmt/format.h>

#include <chrono>

namespace bridge::desktop {

namespace {

constexpr std::chrono::seconds kPostTimeout{15};
constexpr std::chrono::seconds kGetTimeout{10};

// The status is checked before parsing, so an error page that is not JSON still reaches the caller
// as an ApiStatusError with its body.
Json decode(const net::HttpResponse& response) {
  if (!response.ok()) throw ApiStatusError(response.status, response.body);
  return parse_bounded(response.body);
}

}  // namespace

// The base class is initialised first, so the message copies body before it is moved into body_.
ApiStatusError::ApiStatusError(int status, std::string body)
    : BridgeError(fmt::format("HTTP {}: {}", status, body)),
      status_(status),
      body_(std::move(body)) {}

Json _api_post(const ApiOptions& api, std::string_view endpoint, const Json& payload) {
  auto request =
      net::json_post(api.api_base + std::string(endpoint), payload, kPostTimeout, api.tls);
  request.accept = "application/json";
  return decode(net::fetch_sync(std::move(request)));
}

Json _api_get(const ApiOptions& api, std::string_view endpoint) {
  net::HttpRequest request;
  request.url = api.api_base + std::string(endpoint);
  request.timeout = kGetTimeout;
  request.accept = "application/json";
  request.tls = api.tls;
  return decode(net::fetch_sync(std::move(request)));
}

// The last field is true for both a free and a taken slug, because the server gave an answer; it
// is false only when the check itself failed.
Feedback check_slug(const ApiOptions& api, std::string_view slug) {
  try {
    // The slug passed is_valid_slug: only [a-z0-9-], nothing to escape.
    const Json answer = _api_get(api, "/onboarding/check-slug?slug=" + normalise_slug(slug));
    if (is_set(member(answer, "available"))) {
      return {"✅ Disponible", std::string(kColourSuccess), true};
    }
    return {"❌ Déjà utilisé", std::string(kColourFailure), true};
  } catch (const std::exception& e) {
    log::warning("Vérification du slug impossible: {}", e.what());
    return {"⚠️ Vérification impossible (hors ligne?)", "orange", false};
  }
}

Feedback register_company(const ApiOptions& api, const Json& request) {
  try {
    const Json answer = _api_post(api, "/onboarding/register", request);
    if (!answer.is_object()) throw BridgeError("réponse du VPS invalide (objet JSON attendu)");
    const Json& config = member(answer, "config_json");
    // Without a config_json object an empty one is passed on, and _write_config() fills in the
    // defaults.
    const auto path = _write_config(config.is_object() ? config : Json::object());
    log::success("config.json écrit: {}", path.string());
    const std::string text = fmt::format(
        "✅ Entreprise enregistrée avec succès!\n\nCompany ID : {}\nMode       : {}\n"
        "Dashboard  : {}\n\nconfig.json sauvegardé. Relancez le Bridge.",
        to_text(member(answer, "company_id")), to_text(member(answer, "mode")),
        to_text(member(answer, "dashboard_url")));
    // Reached only after the file is written, since a failed write that throws goes to the
    // handlers below.
    return {text, std::string(kColourSuccess), true};
  } catch (const ApiStatusError& e) {
    // This handler stands before the general one, which would otherwise hide the status and the
    // server's text.
    return {fmt::format("❌ Erreur VPS ({}): {}", e.status(), e.body()), std::string(kColourFailure),
            false};
  } catch (const std::exception& e) {
    return {fmt::format("❌ Erreur: {}", e.what()), std::string(kColourFailure), false};
  }
}

}  // namespace bridge::desktop
