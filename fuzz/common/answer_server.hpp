#pragma once

// A one-connection-at-a-time HTTP peer on 127.0.0.1 that reads each request
// (headers and Content-Length body) and answers with the bytes given, as they
// stand, then closes. The answer targets aim the bridge's real HTTP client at
// it, so the fuzz input is the raw answer on the wire.

#include "fuzz/common/fuzz_check.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace bridge::fuzz {

class AnswerServer {
 public:
  AnswerServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      fail("answer server", "cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
    thread_.detach();  // lives as long as the fuzzing process
  }

  int port() const { return port_; }

  // The bytes the next connections are answered with.
  void answer_with(std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    answer_.assign(bytes);
  }

 private:
  void serve() {
    for (;;) {
      const int peer = ::accept(listener_, nullptr, nullptr);
      if (peer < 0) continue;
      read_request(peer);
      std::string answer;
      {
        const std::lock_guard lock(mutex_);
        answer = answer_;
      }
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(peer, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      // The peer closes first: the client's side then leaves no TIME_WAIT.
      ::close(peer);
    }
  }

  // Headers up to the blank line, then the body its Content-Length announces,
  // so that closing leaves no unread byte (which would reset the connection).
  static void read_request(int peer) {
    std::string request;
    char buffer[4096];
    std::size_t body_end = std::string::npos;
    while (body_end == std::string::npos || request.size() < body_end) {
      const ssize_t n = ::recv(peer, buffer, sizeof(buffer), 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
      if (body_end != std::string::npos) continue;
      const std::size_t headers_end = request.find("\r\n\r\n");
      if (headers_end == std::string::npos) continue;
      std::string lower = request.substr(0, headers_end);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t length = 0;
      if (const std::size_t at = lower.find("content-length:"); at != std::string::npos) {
        length = std::strtoul(lower.c_str() + at + 15, nullptr, 10);
      }
      body_end = headers_end + 4 + length;
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string answer_;
};

}  // namespace bridge::fuzz
