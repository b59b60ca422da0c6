#pragma once

// awaitable.hpp uses std::exchange without including <utility> (Boost 1.74).
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <functional>

namespace bridge {

// Runs the blocking `job` on `pool`; the awaiting coroutine resumes on its
// own executor with the result, or with the job's exception. When that
// executor is a strand over the same pool and the strand is free, it resumes
// at once on the job's thread. The job owns the awaiting coroutine until it
// hands the result back: a pool stopped meanwhile destroys both together.
template <typename Result>
boost::asio::awaitable<Result> on_pool(boost::asio::thread_pool& pool,
                                       std::function<Result()> job) {
  namespace asio = boost::asio;
  auto initiation = [&pool](auto handler, std::function<Result()> task) {
    // Keeps the caller's loop running until the result is back on it.
    auto home = asio::prefer(asio::get_associated_executor(handler),
                             asio::execution::outstanding_work.tracked);
    asio::post(pool, [handler = std::move(handler), home = std::move(home),
                      task = std::move(task)]() mutable {
      Result result{};
      std::exception_ptr error;
      try {
        result = task();
      } catch (...) {
        error = std::current_exception();
      }
      asio::dispatch(home,
                     [handler = std::move(handler), error = std::move(error),
                      result = std::move(result)]() mutable { handler(error, std::move(result)); });
    });
  };
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, Result)>(
      std::move(initiation), asio::use_awaitable, std::move(job));
}

}  // namespace bridge
