#pragma once

#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace bridge {

// Hands jobs to a worker pool. A worker that has just finished a job keeps
// watching for the next one for a short while before it goes back to the
// pool: requests that follow each other closely then reach a running
// thread instead of waking a sleeping one.
class PoolHandoff {
 public:
  explicit PoolHandoff(boost::asio::thread_pool& pool,
                       std::chrono::microseconds linger = std::chrono::microseconds(200))
      : pool_(pool), linger_(linger) {}
  PoolHandoff(const PoolHandoff&) = delete;
  PoolHandoff& operator=(const PoolHandoff&) = delete;

  // Runs `job` on a pool thread.
  void post(std::function<void()> job);

 private:
  enum State : int { kIdle, kWatching, kPlacing, kPlaced };
  // Shared with the watching thread, which may outlive this object by its
  // watch.
  struct Mailbox {
    std::atomic<int> state{kIdle};
    std::function<void()> next;  // written in kPlacing, read once kPlaced
  };

  // Runs `job`, then the jobs handed to this thread while it watches.
  static void run(const std::shared_ptr<Mailbox>& mailbox, std::chrono::microseconds linger,
                  std::function<void()> job);

  boost::asio::thread_pool& pool_;
  std::chrono::microseconds linger_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
};

}  // namespace bridge
