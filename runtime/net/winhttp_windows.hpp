#pragma once

// WinHTTP pieces shared by the HTTPS client and the platform's WebSocket on
// Windows: handles, the session with the system's proxy settings, error
// texts, and blocking calls run off the event loop.

#include "runtime/core/wide_text.hpp"

#include <windows.h>
#include <winhttp.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace bridge::net::winhttp {

struct HandleClose {
  void operator()(void* handle) const {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleClose>;

// A session with the agent "telvara-bridge" and the system's proxy
// configuration (automatic detection and the configured proxy).
Handle open_session();

// Resolve, connect, send and receive each bounded by `timeout` (0: no limit).
void set_timeouts(void* handle, std::chrono::milliseconds timeout);

// WinHTTP's or Windows' text for an error code: the usual failures in
// French, the others in the system's language.
std::string error_text(DWORD code);
// Error codes of WinHTTP and Windows, with error_text as their message.
const boost::system::error_category& error_category();

// A thread for blocking WinHTTP calls, kept for as long as its owner needs
// it: a connection keeps one for its receives and one for its sends, since a
// thread per call costs about a millisecond under Wine. Released, it finishes
// the call it is blocked in (if any) on its own, never holding the releaser.
using BlockingThread = std::shared_ptr<boost::asio::thread_pool>;
BlockingThread make_blocking_thread();

// The pending blocking calls of one connection. abort() resumes each of their
// awaiting coroutines at once with operation_aborted, whether or not the
// WinHTTP call has returned: closing a handle does not wake every blocked
// call (Wine's synchronous WebSocket calls stay blocked until the peer acts),
// and the session must not wait on such a call. A call that returns later
// finds no one waiting; its thread ends on its own.
class PendingCalls {
 public:
  // Registers `abort_call` under a new id; false (nothing registered) once
  // aborted.
  bool add(std::uint64_t& id, std::function<void()> abort_call);
  void remove(std::uint64_t id);
  void abort();

 private:
  std::mutex mutex_;
  bool aborted_ = false;
  std::uint64_t next_id_ = 0;
  std::map<std::uint64_t, std::function<void()>> calls_;
};

// Runs `work` (a blocking WinHTTP call) on `thread` and resumes the awaiting
// coroutine on its executor with the result or the exception, or with
// operation_aborted as soon as `pending` (if given) is aborted.
template <typename R>
boost::asio::awaitable<R> offload(const BlockingThread& thread, std::function<R()> work,
                                  std::shared_ptr<PendingCalls> pending = nullptr) {
  auto initiation = [thread, pending](auto handler, std::function<R()> job) {
    using Handler = decltype(handler);
    // The first of the call's end and an abort resumes the coroutine.
    struct Resume {
      std::mutex mutex;
      std::optional<Handler> handler;

      void operator()(std::exception_ptr error, R result) {
        std::optional<Handler> taken;
        {
          const std::lock_guard lock(mutex);
          if (!handler) return;
          taken.emplace(std::move(*handler));
          handler.reset();
        }
        auto executor = boost::asio::get_associated_executor(*taken);
        boost::asio::post(
            executor, [handler = std::move(*taken), error, result = std::move(result)]() mutable {
              std::move(handler)(error, std::move(result));
            });
      }
    };
    auto resume = std::make_shared<Resume>();
    resume->handler.emplace(std::move(handler));
    auto aborted = [] {
      return std::make_exception_ptr(
          boost::system::system_error(boost::asio::error::operation_aborted));
    };
    std::uint64_t id = 0;
    if (pending && !pending->add(id, [resume, aborted] { (*resume)(aborted(), R{}); })) {
      (*resume)(aborted(), R{});
      return;
    }
    boost::asio::post(*thread, [resume, pending, id, job = std::move(job)] {
      std::exception_ptr error;
      R result{};
      try {
        result = job();
      } catch (...) {
        error = std::current_exception();
      }
      if (pending) pending->remove(id);
      (*resume)(error, std::move(result));
    });
  };
  auto operation = boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                               void(std::exception_ptr, R)>(
      std::move(initiation), boost::asio::use_awaitable, std::move(work));
  co_return co_await std::move(operation);
}

}  // namespace bridge::net::winhttp
