#include "fne/fne_answers.hpp"

#include "fne/fne_errors.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/values.hpp"

#include <fmt/format.h>

#include <array>

namespace bridge::fne {

namespace {

std::optional<Json> parse_json(std::string_view body) {
  try {
    return parse_bounded(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A message field as text: text as is, anything else in its JSON form.
std::string as_text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : dump_log(value);
}

bool is_empty_value(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  if (value.is_object() || value.is_array()) return value.empty();
  return false;
}

Json failure(std::string error_class, int status, std::string message, Json details,
             std::string log_line) {
  return Json{{"ok", false},
              {"error_class", std::move(error_class)},
              {"status_code", status},
              {"message", std::move(message)},
              {"details", std::move(details)},
              {"log_line", std::move(log_line)}};
}

// The classification of a status other than 200 and 201.
Json classify(int status, std::string_view content_type, std::string_view body,
              const Json& context) {
  const std::string preview = context["response_preview"];
  const std::string url = context["url"];
  const std::string endpoint = context["endpoint"];
  std::string message;
  Json details;
  std::string log_line;
  const std::optional<Json> parsed = parse_json(body);
  if (parsed && parsed->is_object()) {
    const Json& text = member(*parsed, "message");
    message = text.is_null() ? "Erreur inconnue" : as_text(text);
    if (parsed->contains("error")) {
      details = (*parsed)["error"];
    } else if (parsed->contains("details")) {
      details = (*parsed)["details"];
    } else {
      details = "";
    }
    log_line = fmt::format(
        "FNE API REJECTED ({}) | url={} | endpoint={} | content_type={} | message={} | "
        "details={} | preview={}",
        status, url, endpoint, content_type, message, dump_log(details), preview);
  } else {
    message = body.empty() ? fmt::format("Erreur HTTP {}", status) : std::string(body);
    details = context;
    log_line = fmt::format(
        "FNE API ERROR ({}) | url={} | endpoint={} | content_type={} | message={} | preview={}",
        status, url, endpoint, content_type, message, preview);
  }
  const Json details_or_context = is_empty_value(details) ? context : details;
  switch (status) {
    case 401:
      return failure("auth", 401, "Erreur d'authentification: " + message, details, log_line);
    case 400:
      return failure("validation", 400, "Validation DGI échouée: " + message, details, log_line);
    case 500: {
      std::string detail_text;
      if (!message.empty() && message != "Erreur inconnue") detail_text = message;
      if (!is_empty_value(details)) {
        if (!detail_text.empty()) detail_text += " | ";
        detail_text +=
            details.is_object() || details.is_array() ? dump_log(details) : as_text(details);
      }
      std::string text = "Serveur DGI indisponible (500)";
      if (!detail_text.empty()) text += ": " + detail_text;
      return failure("server", 500, std::move(text), details_or_context, log_line);
    }
    default:
      return failure("api", status, message, details_or_context, log_line);
  }
}

}  // namespace

std::string response_preview(std::string_view body, std::size_t count) {
  return first_code_points(trim(body), count);
}

Json _build_response_context(std::optional<int> status, std::string_view content_type,
                             std::string_view body, std::string_view url,
                             std::string_view endpoint) {
  return Json{{"url", url},
              {"endpoint", endpoint},
              {"status_code", status ? Json(*status) : Json(nullptr)},
              {"content_type", content_type},
              {"response_preview", response_preview(body, kContextPreviewChars)}};
}

Json _extract_response_payload(std::string_view body) {
  std::optional<Json> parsed = parse_json(body);
  return parsed ? std::move(*parsed) : Json{{"text", body}};
}

bool _looks_like_html_portal(std::string_view content_type, std::string_view response_preview) {
  if (contains(to_lower(content_type), "text/html")) return true;
  const std::string preview = to_lower(response_preview);
  constexpr std::array<std::string_view, 5> kMarkers = {"<!doctype html", "<html", "/_next/static/",
                                                        "<head>", "<body"};
  for (const std::string_view marker : kMarkers) {
    if (contains(preview, marker)) return true;
  }
  return false;
}

std::string _build_url_diagnostic(std::string_view /*base_url*/, std::string_view content_type,
                                  std::string_view response_preview) {
  if (!_looks_like_html_portal(content_type, response_preview)) return {};
  return "L'URL FNE renvoie une page HTML au lieu d'une réponse API JSON. Vérifiez que l'URL "
         "de production enregistrée est bien celle fournie par la DGI.";
}

Json read_api_answer(int status, std::string_view content_type, std::string_view body,
                     std::string_view url, std::string_view endpoint) {
  const Json context = _build_response_context(status, content_type, body, url, endpoint);
  if (status != 200 && status != 201) return classify(status, content_type, body, context);
  std::optional<Json> parsed = parse_json(body);
  if (parsed) return Json{{"ok", true}, {"result", std::move(*parsed)}};
  return failure(
      "api", status, "Réponse API non JSON", context,
      fmt::format("FNE API NON-JSON RESPONSE ({}) | url={} | endpoint={} | content_type={} | "
                  "preview={}",
                  status, url, endpoint, content_type, to_text(context["response_preview"])));
}

void raise_api_error(const Json& reading) {
  const std::string error_class = to_text(member(reading, "error_class"));
  const std::string message = to_text(member(reading, "message"));
  const Json& details = member(reading, "details");
  if (error_class == "auth") throw FneAuthError(message, details);
  if (error_class == "validation") throw FneValidationError(message, details);
  if (error_class == "server") throw FneServerError(message, details);
  throw FneApiError(message, static_cast<int>(read_int(member(reading, "status_code"))), details);
}

Json read_probe_answer(std::string_view base_url, std::string_view probe_url, int status,
                       std::string_view content_type, std::string_view body) {
  const std::string preview = response_preview(body, kProbePreviewChars);
  std::string diagnostic = _build_url_diagnostic(base_url, content_type, preview);
  bool success = false;
  std::string message;
  if ((status == 200 || status == 201) && !_looks_like_html_portal(content_type, preview)) {
    success = true;
    message = "Connexion HTTP reussie";
  } else if (status == 401) {
    message = "API Key invalide ou non autorisee";
  } else if (status == 404 && contains(to_lower(base_url), "/ws") &&
             contains(content_type, "application/json") &&
             contains(to_lower(preview), "not_found")) {
    success = true;
    message = "Base API joignable. L'endpoint de certification semble reserve au POST.";
    diagnostic =
        "Le mode production atteint bien la passerelle /ws. Ce 404 sur la sonde GET ne prouve "
        "pas un echec de normalisation.";
  } else if (!diagnostic.empty()) {
    message = diagnostic;
  } else {
    message = fmt::format(
        "Serveur joignable mais endpoint de test invalide ou indisponible (HTTP {})", status);
  }
  return Json{{"success", success},          {"message", message},
              {"status_code", status},       {"content_type", content_type},
              {"response_preview", preview}, {"probe_url", probe_url},
              {"diagnostic", diagnostic}};
}

Json read_certification_result(const Json& result, int status, bool with_invoice) {
  const Json& reference = member(result, "reference");
  const Json& token = member(result, "token");
  if (is_empty_value(reference) || is_empty_value(token)) {
    throw FneApiError(
        "Réponse FNE sans référence ou sans jeton de certification: la facture n'est pas "
        "certifiée",
        status, result);
  }
  Json out = {{"success", true},
              {"ncc", member(result, "ncc")},
              {"reference", reference},
              {"token", token},
              {"balance_sticker", member(result, "balance_sticker")}};
  if (with_invoice) {
    const Json& invoice = member(result, "invoice");
    out["invoice"] = invoice.is_null() ? Json::object() : invoice;
  }
  out["full_response"] = result;
  return out;
}

}  // namespace bridge::fne
