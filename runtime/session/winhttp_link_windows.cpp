#include "runtime/core/log.hpp"
#include "runtime/net/winhttp_windows.hpp"
#include "runtime/session/link.hpp"

#include <fmt/format.h>
#include <boost/asio/error.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>

namespace bridge {

namespace {

namespace asio = boost::asio;
namespace winhttp = net::winhttp;

[[noreturn]] void fail(DWORD code) {
  throw boost::system::system_error(static_cast<int>(code), winhttp::error_category());
}

// The WinHTTP handles of one connection, shared with the threads that run
// its blocking calls. abort() closes them once, which ends the calls still
// blocked on them where WinHTTP can, and resumes at once every coroutine
// waiting on one of them.
struct Handles {
  std::mutex mutex;
  winhttp::Handle session;
  winhttp::Handle request;
  winhttp::Handle websocket;
  bool aborted = false;
  // One frame leaves at a time, whichever thread sends it: a message, our
  // close or the answer to the platform's. WinHTTP allows one send at a time
  // (a close frame is a send), and Wine's synchronous calls share one frame
  // buffer per socket without a lock: two at once corrupt it, and one of them
  // may never end.
  std::mutex sending;
  const std::shared_ptr<winhttp::PendingCalls> calls = std::make_shared<winhttp::PendingCalls>();

  void abort() {
    {
      const std::lock_guard lock(mutex);
      aborted = true;
      websocket.reset();
      request.reset();
      session.reset();
    }
    calls->abort();
  }
  HINTERNET socket() {
    const std::lock_guard lock(mutex);
    return websocket.get();
  }
};

// The close handshake we started: the platform's close frame, or the end of
// the wait, releases it.
struct CloseWait {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;

  void finish() {
    {
      const std::lock_guard lock(mutex);
      done = true;
    }
    changed.notify_all();
  }
  // False when `timeout` passed first.
  bool wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return done; });
  }
};

// The platform link over WinHTTP's WebSocket API: TLS through Schannel with
// the Windows certificate store and the host-name check, the system proxy,
// no protocol pings and no message size limit. Each blocking call runs on a
// thread of its own; WinHTTP allows one send beside one receive.
class WinHttpLink final : public BridgeWebSocketClient::Link {
 public:
  explicit WinHttpLink(const asio::any_io_executor& executor)
      : Link(executor),
        handles_(std::make_shared<Handles>()),
        close_wait_(std::make_shared<CloseWait>()) {}
  ~WinHttpLink() override { handles_->abort(); }

  asio::awaitable<void> open(const net::Url& url, const SessionTiming& timing) override {
    timing_ = timing;
    std::function<int()> work = [handles = handles_, url, timing] {
      handshake(*handles, url, timing);
      return 0;
    };
    co_await winhttp::offload<int>(reader_, std::move(work), handles_->calls);
    opened = true;
  }

  asio::awaitable<std::string> read() override {
    std::function<std::string()> work = [handles = handles_, close_wait = close_wait_,
                                         state = state_] {
      return receive(*handles, *close_wait, *state);
    };
    co_return co_await winhttp::offload<std::string>(reader_, std::move(work), handles_->calls);
  }

  asio::awaitable<void> write_text(std::string frame) override {
    // In parts, so the watchdog sees a large answer progress on a slow link;
    // the progress is noted on the session's executor. The frame is shared
    // with the send thread, whose call may outlive an abandoned wait.
    std::function<int()> work = [handles = handles_,
                                 shared = std::make_shared<const std::string>(std::move(frame)),
                                 self = weak_from_this(), executor = write_turn.get_executor()] {
      const std::lock_guard turn(handles->sending);
      const std::string& frame = *shared;
      std::size_t offset = 0;
      do {
        HINTERNET socket = handles->socket();
        if (socket == nullptr) fail(ERROR_WINHTTP_OPERATION_CANCELLED);
        std::size_t size = std::min(kWritePart, frame.size() - offset);
        // A part never ends inside a UTF-8 sequence.
        while (offset + size < frame.size() &&
               (static_cast<unsigned char>(frame[offset + size]) & 0xC0) == 0x80) {
          --size;
        }
        const bool last = offset + size == frame.size();
        const DWORD rc = WinHttpWebSocketSend(socket,
                                              last ? WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE
                                                   : WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE,
                                              const_cast<char*>(frame.data() + offset),
                                              static_cast<DWORD>(size));
        if (rc != NO_ERROR) fail(rc);
        offset += size;
        asio::post(executor, [self] {
          if (const auto link = self.lock()) link->note_progress();
        });
      } while (offset < frame.size());
      return 0;
    };
    co_await winhttp::offload<int>(writer_, std::move(work), handles_->calls);
  }

  void close() override {
    if (!opened) {
      handles_->abort();  // ends the connection attempt
      return;
    }
    if (state_->closing.exchange(true)) return;
    // Our close frame leaves after the frame being sent, if any; the pending
    // read ends when the platform's answers, or the connection is cut after
    // the close timeout, even if a send is stuck.
    asio::post(*writer_, [handles = handles_] {
      const std::lock_guard turn(handles->sending);
      HINTERNET socket = handles->socket();
      if (socket != nullptr) {
        WinHttpWebSocketShutdown(socket, WINHTTP_WEB_SOCKET_SUCCESS_CLOSE_STATUS, nullptr, 0);
      }
    });
    std::thread([handles = handles_, close_wait = close_wait_, timeout = timing_.close_timeout] {
      if (!close_wait->wait(timeout)) handles->abort();
    }).detach();
  }

  bool closing() const override { return state_->closing; }

  // Whatever the read's error: the transport may fail while answering the
  // platform's close frame.
  bool closed_by_peer(const boost::system::error_code&) const override {
    return state_->peer_closed;
  }

  void abort() override { handles_->abort(); }

  int close_code() const override { return state_->close_code; }

  asio::awaitable<void> close_now() override {
    state_->closing = true;
    std::function<int()> work = [handles = handles_, timeout = timing_.close_timeout] {
      const std::lock_guard turn(handles->sending);
      HINTERNET socket = handles->socket();
      if (socket == nullptr) return 0;
      winhttp::set_timeouts(socket, timeout);
      const DWORD rc =
          WinHttpWebSocketClose(socket, WINHTTP_WEB_SOCKET_SUCCESS_CLOSE_STATUS, nullptr, 0);
      if (rc != NO_ERROR) fail(rc);
      return 0;
    };
    co_await winhttp::offload<int>(reader_, std::move(work), handles_->calls);
  }

 private:
  struct State {
    std::atomic<bool> closing{false};
    std::atomic<bool> peer_closed{false};
    std::atomic<int> close_code{0};
  };

  static void handshake(Handles& handles, const net::Url& url, const SessionTiming& timing) {
    winhttp::Handle session = winhttp::open_session();
    if (!session) fail(GetLastError());
    winhttp::set_timeouts(session.get(), timing.handshake_timeout);
    const winhttp::Handle connection(WinHttpConnect(session.get(), utf8::to_wide(url.host).c_str(),
                                                    static_cast<INTERNET_PORT>(std::stoi(url.port)),
                                                    0));
    if (!connection) fail(GetLastError());
    winhttp::Handle owned_request(WinHttpOpenRequest(
        connection.get(), L"GET", utf8::to_wide(url.target).c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, url.secure() ? WINHTTP_FLAG_SECURE : 0));
    if (!owned_request) fail(GetLastError());
    HINTERNET request = owned_request.get();
    {
      // From here a stop before the upgrade closes the handles, which ends
      // the blocked call.
      const std::lock_guard lock(handles.mutex);
      if (handles.aborted) fail(ERROR_WINHTTP_OPERATION_CANCELLED);
      handles.session = std::move(session);
      handles.request = std::move(owned_request);
    }
    if (!WinHttpSetOption(request, WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0) ||
        !WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0, 0) ||
        !WinHttpReceiveResponse(request, nullptr)) {
      fail(GetLastError());
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      fail(GetLastError());
    }
    if (status != HTTP_STATUS_SWITCH_PROTOCOLS) {
      throw HandshakeRejected(
          static_cast<int>(status),
          fmt::format("connexion WebSocket refusée par le VPS: HTTP {}", status));
    }
    winhttp::Handle websocket(WinHttpWebSocketCompleteUpgrade(request, 0));
    if (!websocket) fail(GetLastError());
    // An idle link is not timed out (heartbeats show liveness) and sends no
    // keep-alive frames of its own. WinHTTP refuses an interval of 0, so it is
    // the largest it takes (about 24 days); under Wine a receive that times
    // out sends that frame itself, outside the sending turn.
    winhttp::set_timeouts(websocket.get(), std::chrono::milliseconds(0));
    DWORD keepalive = std::numeric_limits<std::int32_t>::max();
    WinHttpSetOption(websocket.get(), WINHTTP_OPTION_WEB_SOCKET_KEEPALIVE_INTERVAL, &keepalive,
                     sizeof keepalive);
    const std::lock_guard lock(handles.mutex);
    if (handles.aborted) fail(ERROR_WINHTTP_OPERATION_CANCELLED);
    handles.websocket = std::move(websocket);
  }

  // One whole message, however many fragments it arrives in.
  static std::string receive(Handles& handles, CloseWait& close_wait, State& state) {
    std::string message;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      HINTERNET socket = handles.socket();
      if (socket == nullptr) {
        throw boost::system::system_error(asio::error::operation_aborted);
      }
      DWORD read = 0;
      WINHTTP_WEB_SOCKET_BUFFER_TYPE type{};
      const DWORD rc = WinHttpWebSocketReceive(socket, buffer.data(),
                                               static_cast<DWORD>(buffer.size()), &read, &type);
      if (rc != NO_ERROR) {
        if (state.closing) throw boost::system::system_error(asio::error::operation_aborted);
        fail(rc);
      }
      if (type == WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE) {
        USHORT code = 0;
        DWORD reason_length = 0;
        WinHttpWebSocketQueryCloseStatus(socket, &code, nullptr, 0, &reason_length);
        state.close_code = code;
        state.peer_closed = true;
        // Answer the platform's close (ours, when we started it, has left).
        if (!state.closing.exchange(true)) {
          const USHORT echo = code == 1000 || code == 1001 ? code : 1000;
          const std::lock_guard turn(handles.sending);
          WinHttpWebSocketShutdown(socket, echo, nullptr, 0);
        }
        close_wait.finish();
        throw boost::system::system_error(asio::error::eof);
      }
      message.append(buffer.data(), read);
      if (type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE ||
          type == WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE) {
        return message;
      }
    }
  }

  std::shared_ptr<Handles> handles_;
  std::shared_ptr<CloseWait> close_wait_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  SessionTiming timing_;
  // Receives (and the handshake before them) on one thread, sends on another:
  // WinHTTP allows one of each at a time.
  winhttp::BlockingThread reader_ = winhttp::make_blocking_thread();
  winhttp::BlockingThread writer_ = winhttp::make_blocking_thread();
};

}  // namespace

std::shared_ptr<BridgeWebSocketClient::Link> make_platform_link(
    const asio::any_io_executor& executor, const net::Url& url, const net::TlsOptions& tls) {
  static std::atomic<bool> warned{false};
  if (url.secure() && tls.extra_ca_file && !warned.exchange(true)) {
    log::warning(
        "⚠️ Fichier CA supplémentaire ignoré sous Windows: seul le magasin de certificats de "
        "Windows fait foi");
  }
  return std::make_shared<WinHttpLink>(executor);
}

}  // namespace bridge
