#include "tests/windows/http_stub.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace bridge::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct HttpStub::Impl {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  std::thread thread;
  std::atomic<bool> stopping{false};
  unsigned short port = 0;
  mutable std::mutex mutex;
  std::map<std::string, StubAnswer> answers;
  std::vector<StubRequest> requests;
  std::condition_variable released;
  bool holding = false;

  void serve_one(tcp::socket socket) {
    beast::error_code ec;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(socket, buffer, request, ec);
    if (ec) return;
    const std::string target(request.target());
    const std::string path = target.substr(0, target.find('?'));
    StubAnswer answer{404, "introuvable"};
    {
      std::unique_lock lock(mutex);
      requests.push_back({std::string(request.method_string()), target, request.body(),
                          std::string(request[http::field::content_type]),
                          std::string(request[http::field::accept])});
      if (auto it = answers.find(path); it != answers.end()) answer = it->second;
      released.wait(lock, [this] { return !holding; });
    }
    http::response<http::string_body> response{static_cast<http::status>(answer.status), 11};
    response.set(http::field::content_type, "application/json");
    response.body() = answer.body;
    response.keep_alive(false);
    response.prepare_payload();
    http::write(socket, response, ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
  }

  void loop() {
    for (;;) {
      beast::error_code ec;
      tcp::socket socket(io);
      acceptor.accept(socket, ec);
      if (ec || stopping) return;
      serve_one(std::move(socket));
    }
  }
};

HttpStub::HttpStub() : impl_(std::make_unique<Impl>()) {
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
  impl_->acceptor.open(endpoint.protocol());
  impl_->acceptor.bind(endpoint);
  impl_->acceptor.listen();
  impl_->port = impl_->acceptor.local_endpoint().port();
  impl_->thread = std::thread([this] { impl_->loop(); });
}

HttpStub::~HttpStub() {
  // Wakes the blocking accept with one last connection, which the loop
  // takes as its cue to end.
  impl_->stopping = true;
  hold(false);
  beast::error_code ec;
  {
    tcp::socket poke(impl_->io);
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), impl_->port), ec);
  }
  impl_->thread.join();
}

std::string HttpStub::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

void HttpStub::answer(const std::string& path, StubAnswer answer) {
  const std::lock_guard lock(impl_->mutex);
  impl_->answers[path] = std::move(answer);
}

void HttpStub::hold(bool holding) {
  {
    const std::lock_guard lock(impl_->mutex);
    impl_->holding = holding;
  }
  impl_->released.notify_all();
}

std::vector<StubRequest> HttpStub::requests() const {
  const std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace bridge::test
