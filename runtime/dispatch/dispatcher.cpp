#include "runtime/dispatch/dispatcher.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/on_pool.hpp"

#include <boost/core/demangle.hpp>

#include <array>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace bridge {

namespace asio = boost::asio;

namespace {

constexpr std::string_view kDocumentsPrefix = "sage/documents/";

// Write bases whose path tail becomes `_record_id`, in lookup order.
constexpr std::array<std::string_view, 6> kRecordBases = {
    "sage/documents", "sage/document_lignes", "sage/articles",
    "sage/clients",   "sage/fournisseurs",    "sage/depenses"};

bool starts_with_route(std::string_view endpoint, std::string_view route) {
  return endpoint.size() > route.size() && endpoint.starts_with(route) &&
         endpoint[route.size()] == '/';
}

// `sage/documents/<piece>/<action>` → the piece, when the endpoint has that shape.
// Prefix and suffix may share the slash ("sage/documents/transform"): the
// piece is then empty rather than a negative-length cut.
std::optional<std::string> document_action_piece(std::string_view endpoint,
                                                 std::string_view action_suffix) {
  if (!endpoint.starts_with(kDocumentsPrefix) || !endpoint.ends_with(action_suffix)) {
    return std::nullopt;
  }
  const std::size_t outer = kDocumentsPrefix.size() + action_suffix.size();
  if (endpoint.size() <= outer) return std::string();
  return std::string(endpoint.substr(kDocumentsPrefix.size(), endpoint.size() - outer));
}

// A handler result is sent as JSON, which has no NaN or infinity: such a
// value is the handler's fault, reported as its failure.
void require_finite(const Json& result) {
  std::vector<const Json*> pending{&result};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (value->is_number_float() && !std::isfinite(value->get<double>())) {
      throw BridgeError("résultat invalide: valeur numérique non finie (NaN ou infini)");
    }
    if (value->is_structured()) {
      for (const Json& child : *value) pending.push_back(&child);
    }
  }
}

std::string error_text(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "erreur inconnue";
  }
}

// The error's type beside its message: what the log keeps of the trace.
void log_trace(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    log::debug("Trace: {}: {}", boost::core::demangle(typeid(e).name()), e.what());
  } catch (...) {
    log::debug("Trace: exception de type inconnu");
  }
}

}  // namespace

std::string request_id_text(const Json& request_id) {
  return request_id.is_string() ? request_id.get<std::string>() : dump_log(request_id);
}

Dispatcher::Dispatcher(RouteTables routes, const ClientSettings& settings,
                       asio::thread_pool& workers)
    : routes_(std::move(routes)), sql_(settings), context_{settings, sql_}, workers_(workers) {}

const WriteHandler* Dispatcher::_get_write_handler(std::string_view endpoint) const {
  for (const WriteRoute& route : routes_.writes()) {
    if (route.endpoint == endpoint) return &route.handler;
  }
  for (const WriteRoute& route : routes_.writes()) {
    if (starts_with_route(endpoint, route.endpoint)) return &route.handler;
  }
  return nullptr;
}

const ReadRoute* Dispatcher::_get_handler(std::string_view endpoint) const {
  for (const ReadRoute& route : routes_.reads()) {
    if (route.endpoint == endpoint) return &route;
  }
  return nullptr;
}

asio::awaitable<Json> Dispatcher::handle_request(Json message) {
  Reply reply = co_await respond(std::move(message));
  co_return std::move(reply).to_json();
}

asio::awaitable<Reply> Dispatcher::respond(Json message) {
  const Json request_id = member(message, "request_id");
  const Json& endpoint_value = member(message, "endpoint");
  if (!endpoint_value.is_string()) {
    throw MalformedRequest("requête invalide: endpoint absent ou non textuel");
  }
  std::string endpoint = endpoint_value.get<std::string>();

  Json params = Json::object();
  if (message.is_object() && message.contains("params")) {
    Json& given = message["params"];
    if (given.is_object()) {
      params = std::move(given);
    } else if (!given.is_null()) {
      throw MalformedRequest("requête invalide: params n'est pas un objet");
    }
  }

  std::string method = "GET";
  if (params.contains("_method")) {
    const Json& given = params["_method"];
    if (!given.is_string()) throw MalformedRequest("requête invalide: _method n'est pas un texte");
    method = to_upper(given.get<std::string>());
  }

  if (auto piece = document_action_piece(endpoint, "/transform")) {
    params["piece_source"] = std::move(*piece);
    endpoint = "sage/document_transform";
  } else if (auto piece = document_action_piece(endpoint, "/duplicate")) {
    params["piece_source"] = std::move(*piece);
    endpoint = "sage/document_duplicate";
  }

  log::info("📥 Requête reçue: {} → {} {}", request_id_text(request_id), method, endpoint);

  std::exception_ptr failure;
  try {
    if (method == "POST" || method == "PUT" || method == "DELETE") {
      co_return co_await handle_write(method, endpoint, std::move(params));
    }
    co_return co_await handle_read(endpoint, std::move(params));
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string text = error_text(failure);
  log::error("❌ Erreur traitement requête: {}", text);
  log_trace(failure);
  co_return Json{{"success", false}, {"error", text}};
}

asio::awaitable<Reply> Dispatcher::handle_write(const std::string& method,
                                                const std::string& endpoint, Json params) {
  if (endpoint.starts_with("sage/") && context_.settings._is_source_readonly()) {
    co_return Json{{"success", false},
                   {"error", "Bridge en mode replica_source lecture seule: écriture refusée pour " +
                                 endpoint + "."}};
  }

  const WriteHandler* handler = _get_write_handler(endpoint);
  if (handler == nullptr) {
    co_return Json{{"success", false},
                   {"error", "Écriture non supportée pour " + endpoint + " (méthode " + method +
                                 "). Ajouter un write_handler dans "
                                 "bridge_websocket_client._get_write_handler."}};
  }

  for (std::string_view base : kRecordBases) {
    if (starts_with_route(endpoint, base)) {
      params["_record_id"] = endpoint.substr(base.size() + 1);
      break;
    }
  }

  std::exception_ptr failure;
  try {
    std::function<Json()> job = [handler, this, method, params = std::move(params)] {
      Json out = (*handler)(context_, method, params);
      require_finite(out);
      return out;
    };
    Json result = co_await on_pool<Json>(workers_, std::move(job));
    log::success("✅ Write OK: {} {} → {}", method, endpoint, dump_log(result));
    co_return Json{{"success", true}, {"data", std::move(result)}};
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string text = error_text(failure);
  log::info("[WRITE ERROR] {} {} → {}", method, endpoint, text);
  co_return Json{{"success", false}, {"error", text}};
}

asio::awaitable<Reply> Dispatcher::handle_read(const std::string& endpoint, Json params) {
  const ReadRoute* route = _get_handler(endpoint);
  if (route == nullptr) {
    co_return Json{{"success", false}, {"error", "Endpoint inconnu: " + endpoint}};
  }

  // Shared with the document count, which reads the same parameters.
  auto shared = std::make_shared<const Json>(std::move(params));
  ReadResult rows;
  std::exception_ptr failure;
  try {
    std::function<ReadResult()> job = [route, this, shared] {
      ReadResult out = route->handler(context_, *shared);
      // A row set holds no NaN or infinity: it refuses them as it is filled.
      if (const Json* json = out.json()) require_finite(*json);
      return out;
    };
    rows = co_await on_pool<ReadResult>(workers_, std::move(job));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    const std::string text = error_text(failure);
    log::error("❌ SQL ERROR [{}]: {}", endpoint, text);
    log_trace(failure);
    co_return Json{{"success", false}, {"error", "[" + endpoint + "] " + text}};
  }

  // A list counts its rows, a map (the logo read) its keys.
  const auto row_count = static_cast<std::int64_t>(rows.size());
  log::success("✅ {} → {} lignes", endpoint, row_count);
  std::int64_t total = row_count;
  if (route->count) {
    try {
      std::function<Json()> job = [route, this, shared] {
        return Json(route->count(context_, *shared));
      };
      total = (co_await on_pool<Json>(workers_, std::move(job))).get<std::int64_t>();
    } catch (...) {
      log::warning("Comptage des documents indisponible: {}", error_text(std::current_exception()));
    }
  }
  co_return Reply::read(std::move(rows), total);
}

}  // namespace bridge
