#pragma once

// A loopback HTTP server (127.0.0.1, port chosen by the system) inside the
// test process: answers every request with the status and body set for its
// path and records what it received. Serves from its own thread, one
// connection at a time, over plain TCP (`HttpStub`) or over a transport a
// test brings (TLS: tests/shell/https_stub.hpp).

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bridge::test {

struct StubRequest {
  std::string method;
  std::string target;  // path and query
  std::string body;
  std::string content_type;
  std::string accept;
};

struct StubAnswer {
  int status = 200;
  std::string body = "{}";
};

// Plain TCP: the exchange runs on the socket itself.
struct PlainTransport {
  static constexpr std::string_view kScheme = "http";

  template <typename Exchange>
  void serve(boost::asio::ip::tcp::socket socket, Exchange&& exchange) {
    exchange(socket);
    boost::beast::error_code ignored;
    socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  }
};

// `Transport` has a `kScheme` and a `serve(socket, exchange)` that opens the
// connection, calls `exchange(stream)` on it and closes it.
template <typename Transport>
class BasicHttpStub {
 public:
  explicit BasicHttpStub(Transport transport = {}) : transport_(std::move(transport)) {
    const tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    thread_ = std::thread([this] { loop(); });
  }
  ~BasicHttpStub() {
    // Wakes the blocking accept with one last connection, which the loop
    // takes as its cue to end.
    stopping_ = true;
    hold(false);
    boost::beast::error_code ignored;
    {
      tcp::socket poke(io_);
      poke.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port_), ignored);
    }
    thread_.join();
  }
  BasicHttpStub(const BasicHttpStub&) = delete;
  BasicHttpStub& operator=(const BasicHttpStub&) = delete;

  // <scheme>://127.0.0.1:<port>
  std::string base_url() const {
    return std::string(Transport::kScheme) + "://127.0.0.1:" + std::to_string(port_);
  }
  // Answer for requests whose path (without query) is `path`; 404 otherwise.
  void answer(const std::string& path, StubAnswer answer) {
    const std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }
  std::vector<StubRequest> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }
  // While held, requests are recorded but answered only once released.
  void hold(bool holding) {
    {
      const std::lock_guard lock(mutex_);
      holding_ = holding;
    }
    released_.notify_all();
  }

 protected:
  const Transport& transport() const { return transport_; }

 private:
  using tcp = boost::asio::ip::tcp;

  template <typename Stream>
  void exchange(Stream& stream) {
    namespace http = boost::beast::http;
    boost::beast::error_code ec;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(stream, buffer, request, ec);
    if (ec) return;
    const std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));
    StubAnswer answer{404, "introuvable"};
    {
      std::unique_lock lock(mutex_);
      requests_.push_back({std::string(request.method_string()), target, request.body(),
                           std::string(request[http::field::content_type]),
                           std::string(request[http::field::accept])});
      if (auto it = answers_.find(path); it != answers_.end()) answer = it->second;
      released_.wait(lock, [this] { return !holding_; });
    }
    http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
    response.set(http::field::content_type, "application/json");
    response.body() = answer.body;
    response.keep_alive(false);
    response.prepare_payload();
    http::write(stream, response, ec);
  }

  void loop() {
    for (;;) {
      boost::beast::error_code ec;
      tcp::socket socket(io_);
      acceptor_.accept(socket, ec);
      if (ec || stopping_) return;
      transport_.serve(std::move(socket), [this](auto& stream) { exchange(stream); });
    }
  }

  Transport transport_;
  boost::asio::io_context io_;
  tcp::acceptor acceptor_{io_};
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  unsigned short port_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, StubAnswer> answers_;
  std::vector<StubRequest> requests_;
  std::condition_variable released_;
  bool holding_ = false;
};

using HttpStub = BasicHttpStub<PlainTransport>;

}  // namespace bridge::test
