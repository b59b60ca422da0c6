#pragma once

// The platform's end of a session benchmark: a loopback listener whose one
// accepted connection is driven with blocking calls from the benchmark
// thread, so its own cost stays the same whatever the bridge does.

#include "runtime/core/json.hpp"

#include <fmt/format.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace bench {

class BlockingPeer {
 public:
  // `resident_bytes` of read buffer are made resident up front, so that
  // reading a large answer adds nothing to the process's memory.
  explicit BlockingPeer(std::size_t resident_bytes = 0)
      : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}), ws_(io_) {
    if (resident_bytes > 0) {
      const auto room = buffer_.prepare(resident_bytes);
      std::memset(room.data(), 0, room.size());
      buffer_.clear();
    }
  }

  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  std::string url() const { return fmt::format("ws://127.0.0.1:{}", port()); }

  void accept() {
    acceptor_.accept(ws_.next_layer());
    ws_.accept();
    ws_.text(true);
    ws_.read_message_max(0);
  }

  void write(std::string_view frame) { ws_.write(boost::asio::buffer(frame.data(), frame.size())); }

  // The next frame, kept until the next read; returns its size.
  std::size_t read() {
    buffer_.clear();
    return ws_.read(buffer_);
  }

  // The frame last read, parsed (set-up checks only).
  bridge::Json message() const {
    return bridge::parse_bounded(boost::beast::buffers_to_string(buffer_.data()));
  }

  void close() { ws_.close(boost::beast::websocket::close_code::normal); }

  // Reads until the peer's close frame, which the stream answers.
  void drain_until_closed() {
    boost::system::error_code ec;
    while (!ec) {
      buffer_.clear();
      ws_.read(buffer_, ec);
    }
  }

 private:
  boost::asio::io_context io_;  // blocking calls only, never run
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace bench
