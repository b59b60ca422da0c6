#include "runtime/session/bridge_websocket_client.hpp"

#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/frame_text.hpp"
#include "runtime/core/log.hpp"
#include "runtime/net/http_client.hpp"
#include "runtime/net/proxy.hpp"
#include "runtime/net/url.hpp"
#include "runtime/session/link.hpp"

#include <fmt/format.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>

namespace bridge {
namespace {

namespace asio = boost::asio;
using asio::use_awaitable;

constexpr std::string_view kConnectPath = "/api/v1/bridge/connect";
constexpr std::string_view kRegisterPath = "/api/v1/bridge/register-key";

bool is_rejection(bool handshake_refused, const std::string& text) {
  return handshake_refused || text.find("403") != std::string::npos ||
         to_lower(text).find("rejected") != std::string::npos;
}

// The response frame, {"type", "request_id", "data", "timestamp"} as
// dump_frame writes it, written in one buffer straight from the reply. A
// request id whose number has no exact JSON integer value (`raw_id`, as the
// platform wrote it) goes back as written: parsed, an integer beyond 64 bits
// would return as a rounded float.
std::string response_frame(const Json& request_id, const std::string& raw_id, const Reply& reply) {
  constexpr std::string_view kHead = R"({"type":"response","request_id":)";
  std::string text;
  text.reserve(kHead.size() + raw_id.size() + reply.frame_size_bound() + 128);
  text += kHead;
  if (raw_id.empty()) {
    frame::append(text, request_id);
  } else {
    text += raw_id;
  }
  text += R"(,"data":)";
  reply.write(text);
  text += R"(,"timestamp":)";
  frame::append_string(text, iso_timestamp_now());
  text += '}';
  return text;
}

}  // namespace

BridgeWebSocketClient::BridgeWebSocketClient(std::string vps_url, std::string company_id,
                                             std::string api_key, RouteTables routes,
                                             Options options)
    : BridgeWebSocketClient(std::move(vps_url), std::move(company_id), std::move(api_key),
                            std::move(routes), load_client_settings(), std::move(options)) {}

BridgeWebSocketClient::BridgeWebSocketClient(std::string vps_url, std::string company_id,
                                             std::string api_key, RouteTables routes,
                                             ClientSettings settings, Options options)
    : vps_url_(std::move(vps_url)),
      company_id_(std::move(company_id)),
      api_key_(std::move(api_key)),
      options_(std::move(options)),
      settings_(std::move(settings)),
      // At most a request and a replication cycle hold a thread at once: one
      // more is always there for the loop.
      workers_(std::max<std::size_t>(2, options_.worker_threads) + 1),
      loop_(asio::make_strand(workers_.get_executor())),
      dispatcher_(std::move(routes), settings_, workers_),
      pause_timer_(loop_) {}

BridgeWebSocketClient::~BridgeWebSocketClient() {
  if (_replication_task) _replication_task->stop();
  // What still waits on the loop is dropped; a handler or a replication
  // cycle still running ends first.
  workers_.stop();
  workers_.join();
}

std::string BridgeWebSocketClient::connect_url() const {
  return fmt::format("{}{}?company_id={}&api_key={}", vps_url_, kConnectPath, company_id_,
                     api_key_);
}

std::string BridgeWebSocketClient::registration_url() const {
  std::string base = vps_url_;
  if (base.rfind("wss://", 0) == 0) {
    base.replace(0, 6, "https://");
  } else if (base.rfind("ws://", 0) == 0) {
    base.replace(0, 5, "http://");
  }
  return base + std::string(kRegisterPath);
}

std::string BridgeWebSocketClient::safe_text(std::string text) const {
  text = net::without_query(std::move(text), connect_url());
  if (!api_key_.empty()) {
    for (auto pos = text.find(api_key_); pos != std::string::npos;
         pos = text.find(api_key_, pos + 3)) {
      text.replace(pos, api_key_.size(), "***");
    }
  }
  return text;
}

std::shared_ptr<BridgeWebSocketClient::Link> BridgeWebSocketClient::make_link(const net::Url& url) {
  return make_platform_link(loop_, url, net::TlsOptions{options_.extra_ca_file});
}

asio::awaitable<void> BridgeWebSocketClient::probe_connection() {
  auto probe = asio::co_spawn(loop_, probe_once(), use_awaitable);
  co_await std::move(probe);
}

asio::awaitable<void> BridgeWebSocketClient::connect_and_listen() {
  auto listen = asio::co_spawn(loop_, listen_once(), use_awaitable);
  co_await std::move(listen);
}

asio::awaitable<void> BridgeWebSocketClient::run_forever() {
  auto session = asio::co_spawn(loop_, session_loop(), use_awaitable);
  co_await std::move(session);
}

asio::awaitable<void> BridgeWebSocketClient::probe_once() {
  std::string failure;
  try {
    const net::Url url = net::parse_url(connect_url());
    auto link = make_link(url);
    co_await link->open(url, options_.timing);
    co_await link->close_now();
    co_return;
  } catch (const HandshakeRejected& e) {
    throw HandshakeRejected(e.status(), safe_text(e.what()));
  } catch (const boost::system::system_error& e) {
    failure = e.code().message();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  throw BridgeError(safe_text(failure));
}

asio::awaitable<void> BridgeWebSocketClient::listen_once() {
  log::info("🔄 Connexion au VPS: {}{} (company_id={})", vps_url_, kConnectPath, company_id_);
  std::exception_ptr failure;
  std::shared_ptr<Link> link;
  try {
    const net::Url url = net::parse_url(connect_url());
    link = make_link(url);
    // From here a stop request reaches this connection through link_.
    link_ = link;
    co_await link->open(url, options_.timing);
    websocket_ = true;
    running = true;
    log::success("✅ Connecté au VPS !");
    asio::co_spawn(loop_, send_heartbeat(link), asio::detached);
    asio::co_spawn(loop_, watch_link(link, options_.timing), asio::detached);
    co_await serve(link);
  } catch (...) {
    failure = std::current_exception();
  }

  running = false;
  websocket_ = false;
  if (link) {
    link->alive = false;
    link->heartbeat_timer.cancel();
    link->watch_timer.cancel();
  }
  if (link_ == link) link_.reset();
  if (!failure) co_return;

  bool refused = false;
  bool proxy_refused = false;
  int status = 0;
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const HandshakeRejected& e) {
    refused = true;
    status = e.status();
    text = e.what();
  } catch (const net::ProxyError& e) {
    proxy_refused = true;
    status = e.status();
    text = e.what();
  } catch (const boost::system::system_error& e) {
    text = e.code().message();
  } catch (const std::exception& e) {
    text = e.what();
  }
  // The transport's own error only tells that the socket was cut.
  if (link && !link->lost.empty()) text = link->lost;
  text = safe_text(std::move(text));
  log::error("❌ Erreur connexion WebSocket: {}", text);
  if (refused) throw HandshakeRejected(status, text);
  if (proxy_refused) throw net::ProxyError(status, text);
  throw BridgeError(text);
}

asio::awaitable<void> BridgeWebSocketClient::serve(std::shared_ptr<Link> link) {
  for (;;) {
    // Once our close has started, it reads what is left until the platform's
    // answer; a read of ours would wait for the close and the close for it.
    if (link->closing()) co_return;
    std::string frame;
    boost::system::error_code ec;
    link->listen();
    try {
      frame = co_await link->read();
    } catch (const boost::system::system_error& e) {
      ec = e.code();
    }
    if (link->closed_by_peer(ec)) {
      const int code = link->close_code();
      if (code == 1000 || code == 1001) {  // normal, going away
        co_return;
      }
      throw BridgeError(fmt::format("connexion fermée par le VPS (code {})", code));
    }
    // Our own normal close (a stop) took over the reading.
    if (ec == asio::error::operation_aborted && link->closing()) co_return;
    if (ec) throw boost::system::system_error(ec);

    std::string raw_id;
    Json message = parse_bounded(frame, "request_id", raw_id);
    if (!message.is_object()) throw BridgeError("message reçu qui n'est pas un objet JSON");
    const Json& type = member(message, "type");
    const std::string kind = type.is_string() ? type.get<std::string>() : std::string();
    link->heard(kind == "heartbeat_ack");
    if (kind != "request") continue;  // heartbeat_ack, ...

    Json request_id = member(message, "request_id");
    std::string response;
    {
      // The reply's rows go once the frame holds them, before it is sent.
      Reply reply = co_await dispatcher_.respond(std::move(message));
      response = response_frame(request_id, raw_id, reply);
    }
    // The next frame is read only once this one has left.
    co_await link->send(std::move(response));
    log::info("📤 Réponse envoyée: {}", raw_id.empty() ? request_id_text(request_id) : raw_id);
  }
}

asio::awaitable<void> BridgeWebSocketClient::send_heartbeat(std::shared_ptr<Link> link) {
  while (running && link->alive) {
    auto wait = options_.timing.heartbeat_interval;
    // Built outside the co_await: g++ 12 mishandles braced literals there.
    Json heartbeat = Json::object();
    heartbeat["type"] = "heartbeat";
    heartbeat["timestamp"] = iso_timestamp_now();
    try {
      co_await link->send(dump_frame(heartbeat));
    } catch (const std::exception& e) {
      // A link we cut ourselves has been reported already.
      if (link->lost.empty()) log::warning("Heartbeat failed: {}", safe_text(e.what()));
      wait = options_.timing.heartbeat_retry;
    }
    if (!link->alive) break;
    link->heartbeat_timer.expires_after(wait);
    boost::system::error_code ignored;
    co_await link->heartbeat_timer.async_wait(asio::redirect_error(use_awaitable, ignored));
  }
}

bool registration_accepted(const net::HttpResponse& response) {
  if (!response.ok()) throw BridgeError(net::describe_status(response));
  Json answer;
  try {
    answer = parse_bounded(response.body);
  } catch (const Json::exception&) {
    throw BridgeError("réponse d'enregistrement qui n'est pas un objet JSON");
  }
  if (!answer.is_object())
    throw BridgeError("réponse d'enregistrement qui n'est pas un objet JSON");
  return is_set(answer, "success");
}

asio::awaitable<bool> BridgeWebSocketClient::_register_key_on_vps() {
  try {
    const std::int64_t company = read_int(Json(company_id_));
    const Json body = {{"company_id", company}, {"api_key", api_key_}};
    // A named request: g++ 12 destroys temporaries inside co_await twice.
    net::HttpRequest request =
        net::json_post(registration_url(), body, options_.timing.registration_timeout,
                       net::TlsOptions{options_.extra_ca_file});
    // The call stays outside the co_await: with the call inside it, g++ 12
    // moves the by-value argument from storage it has not constructed yet
    // (UBSan reports an invalid bool in the request's TLS options).
    auto exchange = net::fetch(std::move(request));
    const auto response = co_await std::move(exchange);
    if (!registration_accepted(response)) co_return false;
    log::success("✅ Clé bridge auto-enregistrée sur le VPS");
    co_return true;
  } catch (const std::exception& e) {
    log::warning("⚠️ Auto-enregistrement clé échoué: {}", safe_text(e.what()));
  }
  co_return false;
}

asio::awaitable<void> BridgeWebSocketClient::pause(std::chrono::milliseconds delay) {
  if (_stop_requested) co_return;
  pause_timer_.expires_after(delay);
  boost::system::error_code ignored;
  co_await pause_timer_.async_wait(asio::redirect_error(use_awaitable, ignored));
}

asio::awaitable<void> BridgeWebSocketClient::session_loop() {
  if (!_replication_task && options_.replication && !_stop_requested)
    _replication_task = options_.replication({loop_, workers_, settings_});
  int rejections = 0;
  while (!_stop_requested) {
    bool refused = false;
    bool proxy_refused = false;
    std::string text;
    try {
      co_await listen_once();
      rejections = 0;
      continue;
    } catch (const HandshakeRejected& e) {
      refused = true;
      text = e.what();
    } catch (const net::ProxyError& e) {
      // The proxy's own refusal (its "HTTP 403" included) says nothing of the key.
      proxy_refused = true;
      text = e.what();
    } catch (const std::exception& e) {
      text = e.what();
    }
    if (_stop_requested) break;

    if (!proxy_refused && is_rejection(refused, text)) {
      ++rejections;
      if (rejections == 1) {
        log::warning("⚠️ Clé API rejetée (403) — tentative d'auto-enregistrement...");
        if (co_await _register_key_on_vps()) {
          log::info("🔄 Clé enregistrée, reconnexion immédiate...");
          co_await pause(options_.timing.after_registration);
          continue;
        }
      }
    } else {
      rejections = 0;
    }
    log::error("Connexion perdue: {}", text);
    log::info("Reconnexion dans 5 secondes...");
    co_await pause(options_.timing.reconnect_delay);
  }
}

void BridgeWebSocketClient::request_stop() {
  _stop_requested = true;
  running = false;
  asio::post(loop_, [this] {
    pause_timer_.cancel();
    if (_replication_task) _replication_task->stop();
    if (link_) link_->shut(options_.timing.close_timeout);
  });
}

}  // namespace bridge
