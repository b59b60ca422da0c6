#pragma once

// One open connection to the platform, whatever carries it: Boost.Beast on
// Linux (beast_link.cpp), WinHTTP on Windows (winhttp_link_windows.cpp). The
// session loop sees only this interface.

#include "runtime/net/tls_options.hpp"
#include "runtime/net/url.hpp"
#include "runtime/session/bridge_websocket_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace bridge {

// A frame leaves in parts of this size, each one progress for the watchdog.
inline constexpr std::size_t kWritePart = 64 * 1024;

// One connection: the stream, its write queue, its timers and what the
// watchdog looks at. The message loop, the heartbeat task and the watchdog
// share it; it dies with the last one.
struct BridgeWebSocketClient::Link : std::enable_shared_from_this<BridgeWebSocketClient::Link> {
  using Clock = std::chrono::steady_clock;

  explicit Link(const boost::asio::any_io_executor& executor)
      : write_turn(executor),
        heartbeat_timer(executor),
        watch_timer(executor),
        close_timer(executor) {
    write_turn.expires_at(boost::asio::steady_timer::time_point::max());
  }
  virtual ~Link() = default;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Resolves, connects and completes the opening handshake. A refusal with an
  // HTTP status throws HandshakeRejected.
  virtual boost::asio::awaitable<void> open(const net::Url& url, const SessionTiming& timing) = 0;
  // The next message, text or binary. Throws system_error.
  virtual boost::asio::awaitable<std::string> read() = 0;
  // Calls note_progress() as parts of the frame leave, where the transport can tell.
  virtual boost::asio::awaitable<void> write_text(std::string frame) = 0;
  // Starts a normal close once open; before that, aborts the connection attempt.
  virtual void close() = 0;
  // Our side has started the close handshake.
  virtual bool closing() const = 0;
  // Cuts the connection without the close handshake: the pending read and
  // write end with an error. Transports that cannot cut start a normal close.
  virtual void abort() { close(); }
  // The read failed after the platform's close frame arrived (the transport
  // may have failed while answering it).
  virtual bool closed_by_peer(const boost::system::error_code& ec) const = 0;
  // The code of the platform's close frame.
  virtual int close_code() const = 0;
  // A normal close, awaited (nothing else may be reading).
  virtual boost::asio::awaitable<void> close_now() = 0;

  // Frames leave one at a time: one outstanding write, the others wait their turn.
  boost::asio::awaitable<void> send(std::string frame) {
    while (writing) {
      boost::system::error_code ignored;
      co_await write_turn.async_wait(
          boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
    }
    writing = true;
    note_progress();
    boost::system::error_code ec;
    try {
      // The call stays outside the co_await: g++ 12 may move a by-value
      // argument there from storage it has not constructed yet.
      auto writing = write_text(std::move(frame));
      co_await std::move(writing);
    } catch (const boost::system::system_error& e) {
      ec = e.code();
    }
    writing = false;
    write_turn.cancel_one();
    if (ec) throw boost::system::system_error(ec);
  }

  void note_progress() { last_progress = Clock::now(); }
  // The message loop waits for the next frame from now on.
  void listen() {
    reading = true;
    heard_at = Clock::now();
  }
  // A frame arrived; `ack` when it acknowledged a heartbeat.
  void heard(bool ack) {
    reading = false;
    heard_at = Clock::now();
    acked = acked || ack;
  }
  // Logs why and cuts the connection; the message loop then fails with `why`.
  void declare_lost(std::string why);
  // Starts our normal close, and cuts the connection if it still stands
  // after `wait`, whatever is queued.
  void shut(std::chrono::milliseconds wait);

  boost::asio::steady_timer write_turn;
  boost::asio::steady_timer heartbeat_timer;
  boost::asio::steady_timer watch_timer;
  boost::asio::steady_timer close_timer;
  bool writing = false;
  bool opened = false;
  bool alive = true;  // false once the message loop has ended
  // What the watchdog watches.
  Clock::time_point last_progress;  // of the current write
  Clock::time_point heard_at;       // the latest frame, or the start of the pending read
  bool reading = false;             // the message loop waits for a frame
  bool acked = false;               // the platform has acknowledged a heartbeat
  std::string lost;                 // why the connection was cut; empty while it was not
};

// Watches one connection until its message loop ends: a write that makes no
// progress for `send_timeout`, or, once the platform has acknowledged a
// heartbeat, three heartbeat intervals without a frame while the loop waits
// for one, declare the link lost.
boost::asio::awaitable<void> watch_link(std::shared_ptr<BridgeWebSocketClient::Link> link,
                                        SessionTiming timing);

// The transport of this system for `url` (ws or wss).
std::shared_ptr<BridgeWebSocketClient::Link> make_platform_link(
    const boost::asio::any_io_executor& executor, const net::Url& url, const net::TlsOptions& tls);

}  // namespace bridge
