#pragma once

// WinHTTP pieces shared by the HTTPS client and the platform's WebSocket on
// Windows: handles, the session with the system's proxy settings, error
// texts, and blocking calls run off the event loop.

#include <windows.h>
#include <winhttp.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/error_code.hpp>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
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

std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

// A thread for blocking WinHTTP calls, kept for as long as its owner needs
// it: a connection keeps one for its receives and one for its sends, since a
// thread per call costs about a millisecond under Wine. Released, it finishes
// the call it is blocked in (if any) on its own, never holding the releaser.
using BlockingThread = std::shared_ptr<boost::asio::thread_pool>;
BlockingThread make_blocking_thread();

// Runs `work` (a blocking WinHTTP call) on `thread` and resumes the awaiting
// coroutine on its executor with the result or the exception.
template <typename R>
boost::asio::awaitable<R> offload(const BlockingThread& thread, std::function<R()> work) {
  auto initiation = [thread](auto handler, std::function<R()> job) {
    boost::asio::post(*thread, [handler = std::move(handler), job = std::move(job)]() mutable {
      std::exception_ptr error;
      R result{};
      try {
        result = job();
      } catch (...) {
        error = std::current_exception();
      }
      auto executor = boost::asio::get_associated_executor(handler);
      boost::asio::post(
          executor, [handler = std::move(handler), error, result = std::move(result)]() mutable {
            std::move(handler)(error, std::move(result));
          });
    });
  };
  auto operation = boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&,
                                               void(std::exception_ptr, R)>(
      std::move(initiation), boost::asio::use_awaitable, std::move(work));
  co_return co_await std::move(operation);
}

}  // namespace bridge::net::winhttp
