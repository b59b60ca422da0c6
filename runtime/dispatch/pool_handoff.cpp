#include "runtime/dispatch/pool_handoff.hpp"

#include "runtime/core/cpu_pause.hpp"

#include <boost/asio/post.hpp>

#include <thread>

namespace bridge {

void PoolHandoff::post(std::function<void()> job) {
  Mailbox& box = *mailbox_;
  int expected = kWatching;
  if (box.state.compare_exchange_strong(expected, kPlacing, std::memory_order_acquire)) {
    box.next = std::move(job);
    box.state.store(kPlaced, std::memory_order_release);
    return;
  }
  boost::asio::post(pool_, [mailbox = mailbox_, linger = linger_, job = std::move(job)]() mutable {
    run(mailbox, linger, std::move(job));
  });
}

void PoolHandoff::run(const std::shared_ptr<Mailbox>& mailbox, std::chrono::microseconds linger,
                      std::function<void()> job) {
  Mailbox& box = *mailbox;
  for (;;) {
    job();
    job = nullptr;
    // One watcher at a time; the other workers go back to the pool at once.
    int expected = kIdle;
    if (!box.state.compare_exchange_strong(expected, kWatching, std::memory_order_acq_rel)) return;
    const auto until = std::chrono::steady_clock::now() + linger;
    while (box.state.load(std::memory_order_acquire) == kWatching &&
           std::chrono::steady_clock::now() < until) {
      cpu_pause();
    }
    expected = kWatching;
    if (box.state.compare_exchange_strong(expected, kIdle, std::memory_order_acq_rel)) return;
    // A job is being placed for this thread: wait for it and run it.
    while (box.state.load(std::memory_order_acquire) != kPlaced) cpu_pause();
    job = std::move(box.next);
    box.next = nullptr;
    box.state.store(kIdle, std::memory_order_release);
  }
}

}  // namespace bridge
