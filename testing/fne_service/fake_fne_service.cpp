#include "testing/fne_service/fake_fne_service.hpp"

#include <fmt/format.h>

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace bridge::fnesim {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

ScriptedAnswer ScriptedAnswer::json(int status, std::string body) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

ScriptedAnswer ScriptedAnswer::text(int status, std::string body) {
  ScriptedAnswer answer = json(status, std::move(body));
  answer.content_type = "text/plain; charset=utf-8";
  return answer;
}

ScriptedAnswer ScriptedAnswer::html_portal(int status) {
  ScriptedAnswer answer =
      json(status,
           "<!DOCTYPE html><html><head><title>Portail FNE</title></head>"
           "<body><script src=\"/_next/static/app.js\"></script></body></html>");
  answer.content_type = "text/html; charset=utf-8";
  return answer;
}

ScriptedAnswer ScriptedAnswer::redirect(std::string location) {
  ScriptedAnswer answer = json(302, "");
  answer.content_type.clear();
  answer.headers["Location"] = std::move(location);
  return answer;
}

ScriptedAnswer ScriptedAnswer::never_answer() {
  ScriptedAnswer answer;
  answer.kind = Kind::NeverAnswer;
  return answer;
}

ScriptedAnswer ScriptedAnswer::close_mid_body(std::string body) {
  ScriptedAnswer answer = json(200, std::move(body));
  answer.kind = Kind::CloseMidBody;
  return answer;
}

ScriptedAnswer ScriptedAnswer::slow_drip(std::string body, std::chrono::milliseconds interval) {
  ScriptedAnswer answer = json(200, std::move(body));
  answer.kind = Kind::SlowDrip;
  answer.drip_interval = interval;
  return answer;
}

struct FakeFneService::Impl {
  ServeMode mode;
  TestCertificateAuthority authority;
  std::optional<asio::ssl::context> tls;  // before io: pending streams use it
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;

  mutable std::mutex mutex;  // guards what follows
  std::map<std::string, std::deque<ScriptedAnswer>> scripts;
  std::vector<ServiceRequest> requests;
  int connections = 0;

  Impl(const std::filesystem::path& folder, ServeMode m) : mode(m), authority(folder) {}

  ScriptedAnswer next_answer(const std::string& path) {
    const std::lock_guard lock(mutex);
    auto found = scripts.find(path);
    if (found == scripts.end() || found->second.empty()) {
      return ScriptedAnswer::json(404, R"({"error":"not_found","message":"Ressource inconnue"})");
    }
    ScriptedAnswer answer = found->second.front();
    if (found->second.size() > 1) found->second.pop_front();
    return answer;
  }
};

namespace {

using Impl = FakeFneService::Impl;

std::string head_of(const ScriptedAnswer& answer) {
  std::string head =
      fmt::format("HTTP/1.1 {} {}\r\n", answer.status,
                  std::string(http::obsolete_reason(static_cast<http::status>(answer.status))));
  if (!answer.content_type.empty()) head += "Content-Type: " + answer.content_type + "\r\n";
  return head + fmt::format("Content-Length: {}\r\n\r\n", answer.body.size());
}

template <typename Stream>
asio::awaitable<void> serve_stream(Impl& impl, Stream& stream, int connection) {
  auto executor = co_await asio::this_coro::executor;
  beast::flat_buffer buffer;
  for (;;) {
    http::request<http::string_body> req;
    beast::error_code ec;
    co_await http::async_read(stream, buffer, req, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    ServiceRequest seen{
        std::string(req.method_string()), std::string(req.target()), {}, req.body(), connection};
    for (const auto& field : req) {
      std::string name(field.name_string());
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      seen.headers[name] = std::string(field.value());
    }
    const std::string path = seen.target.substr(0, seen.target.find('?'));
    {
      const std::lock_guard lock(impl.mutex);
      impl.requests.push_back(std::move(seen));
    }
    const ScriptedAnswer answer = impl.next_answer(path);
    switch (answer.kind) {
      case ScriptedAnswer::Kind::Respond: {
        http::response<http::string_body> res{static_cast<http::status>(answer.status), 11};
        if (!answer.content_type.empty()) res.set(http::field::content_type, answer.content_type);
        for (const auto& [name, value] : answer.headers) res.set(name, value);
        const bool keep = req.keep_alive() && !answer.close_after;
        res.keep_alive(keep);
        res.body() = answer.body;
        res.prepare_payload();
        co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
        if (ec || !keep || answer.close_silently) {
          beast::get_lowest_layer(stream).socket().close(ec);
          co_return;
        }
        break;
      }
      case ScriptedAnswer::Kind::NeverAnswer: {
        asio::steady_timer silence(executor, std::chrono::hours(1));
        co_await silence.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        co_return;
      }
      case ScriptedAnswer::Kind::CloseMidBody: {
        const std::string bytes = head_of(answer) + answer.body.substr(0, answer.body.size() / 2);
        co_await asio::async_write(stream, asio::buffer(bytes),
                                   asio::redirect_error(asio::use_awaitable, ec));
        beast::get_lowest_layer(stream).socket().close(ec);
        co_return;
      }
      case ScriptedAnswer::Kind::SlowDrip: {
        const std::string head = head_of(answer);
        co_await asio::async_write(stream, asio::buffer(head),
                                   asio::redirect_error(asio::use_awaitable, ec));
        asio::steady_timer pause(executor);
        for (std::size_t i = 0; i < answer.body.size() && !ec; ++i) {
          pause.expires_after(answer.drip_interval);
          co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
          const char byte = answer.body[i];
          co_await asio::async_write(stream, asio::buffer(&byte, 1),
                                     asio::redirect_error(asio::use_awaitable, ec));
        }
        if (ec) co_return;
        break;
      }
    }
  }
}

asio::awaitable<void> serve_socket(Impl& impl, tcp::socket socket) {
  int connection = 0;
  {
    const std::lock_guard lock(impl.mutex);
    connection = ++impl.connections;
  }
  if (impl.mode == ServeMode::Http) {
    beast::tcp_stream stream(std::move(socket));
    co_await serve_stream(impl, stream, connection);
    co_return;
  }
  beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), *impl.tls);
  beast::error_code ec;
  co_await stream.async_handshake(asio::ssl::stream_base::server,
                                  asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  co_await serve_stream(impl, stream, connection);
}

asio::awaitable<void> accept_loop(Impl& impl) {
  for (;;) {
    beast::error_code ec;
    tcp::socket socket =
        co_await impl.acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return;
    asio::co_spawn(impl.io, serve_socket(impl, std::move(socket)), asio::detached);
  }
}

}  // namespace

FakeFneService::FakeFneService(const std::filesystem::path& folder, ServeMode mode)
    : impl_(std::make_unique<Impl>(folder, mode)) {
  Impl& impl = *impl_;
  if (mode != ServeMode::Http) {
    const ServerCertificate cert =
        mode == ServeMode::Https ? impl.authority.issue("fne-local", "IP:127.0.0.1,DNS:localhost")
                                 : impl.authority.issue("fne-autre-hote", "DNS:autre-hote.example");
    impl.tls.emplace(asio::ssl::context::tls_server);
    impl.tls->use_certificate_chain_file(cert.certificate.string());
    impl.tls->use_private_key_file(cert.private_key.string(), asio::ssl::context::pem);
  }
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl.acceptor.open(endpoint.protocol());
  impl.acceptor.set_option(tcp::acceptor::reuse_address(true));
  impl.acceptor.bind(endpoint);
  impl.acceptor.listen();
  asio::co_spawn(impl.io, accept_loop(impl), asio::detached);
  impl.thread = std::thread([&impl] { impl.io.run(); });
}

FakeFneService::~FakeFneService() {
  impl_->io.stop();
  impl_->thread.join();
}

unsigned short FakeFneService::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string FakeFneService::base_url() const {
  return fmt::format("{}://127.0.0.1:{}", impl_->mode == ServeMode::Http ? "http" : "https",
                     port());
}

const std::filesystem::path& FakeFneService::ca_file() const { return impl_->authority.ca_file(); }

void FakeFneService::script(const std::string& path, std::vector<ScriptedAnswer> answers) {
  const std::lock_guard lock(impl_->mutex);
  impl_->scripts[path] = std::deque<ScriptedAnswer>(answers.begin(), answers.end());
}

std::vector<ServiceRequest> FakeFneService::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

int FakeFneService::connections() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->connections;
}

}  // namespace bridge::fnesim
