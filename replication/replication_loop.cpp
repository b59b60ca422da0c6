#include "replication/replication_loop.hpp"

#include "runtime/core/log.hpp"
#include "runtime/core/on_pool.hpp"
#include "runtime/core/values.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <condition_variable>
#include <functional>

namespace bridge::replication {

namespace asio = boost::asio;

namespace {

// Cycles of the whole process never overlap: a client restarted by the tray
// waits here for the cycle of the client it replaces, which its stop cancels.
class CycleLock {
 public:
  static CycleLock& instance() {
    static CycleLock lock;
    return lock;
  }

  // False when `stop` was requested before the lock came free.
  bool acquire(const StopSignal& stop) {
    std::unique_lock guard(mutex_);
    while (busy_) {
      if (stop.requested()) return false;
      freed_.wait_for(guard, std::chrono::milliseconds(50));
    }
    busy_ = true;
    return true;
  }

  void release() {
    {
      std::lock_guard guard(mutex_);
      busy_ = false;
    }
    freed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  bool busy_ = false;
};

}  // namespace

struct ReplicationLoop::State {
  State(const SessionTaskContext& context, ReplicationOptions options)
      : executor(context.executor),
        workers(context.workers),
        replicator(context.settings, std::move(options.hooks), &stop),
        interval(
            options.interval.value_or(std::chrono::seconds(context.settings.replication_interval))),
        timer(context.executor) {}

  // On a worker thread: one cycle under the process-wide lock.
  Json locked_cycle() {
    if (!CycleLock::instance().acquire(stop))
      return Json{{"success", false},
                  {"tables_synced", 0},
                  {"rows_synced", 0},
                  {"error", "replication interrompue: arret du bridge demande"}};
    struct Release {
      ~Release() { CycleLock::instance().release(); }
    } release;
    return replicator.replicate_once();
  }

  asio::any_io_executor executor;
  asio::thread_pool& workers;
  StopSignal stop;
  Replicator replicator;
  std::chrono::milliseconds interval;
  asio::steady_timer timer;  // executor only
};

namespace {

using State = ReplicationLoop::State;

asio::awaitable<void> replication_loop(std::shared_ptr<State> state) {
  while (!state->stop.requested()) {
    try {
      // The job holds the state, so a loop torn down mid-cycle leaves it valid.
      std::function<Json()> cycle = [state] { return state->locked_cycle(); };
      const Json summary = co_await on_pool<Json>(state->workers, std::move(cycle));
      if (is_set(member(summary, "success"))) {
        log::info("[REPL] Cycle termine - tables={} rows={}",
                  to_text(member(summary, "tables_synced")),
                  to_text(member(summary, "rows_synced")));
      } else {
        log::warning("[REPL] Cycle en erreur: {}", to_text(member(summary, "error")));
      }
    } catch (const std::exception& e) {
      log::error("[REPL] Boucle replication interrompue: {}", e.what());
    }
    if (state->stop.requested()) break;
    state->timer.expires_after(state->interval);
    boost::system::error_code ignored;
    co_await state->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
}

}  // namespace

ReplicationLoop::ReplicationLoop(const SessionTaskContext& context, ReplicationOptions options)
    : state_(std::make_shared<State>(context, std::move(options))) {
  asio::co_spawn(state_->executor, replication_loop(state_), asio::detached);
}

ReplicationLoop::~ReplicationLoop() { stop(); }

void ReplicationLoop::stop() {
  state_->stop.request();
  // The timer belongs to the executor: its cancel goes there too.
  asio::post(state_->executor, [state = state_] { state->timer.cancel(); });
}

Json ReplicationLoop::last_summary() const { return state_->replicator.last_summary(); }

SessionTaskFactory replication_task_factory(ReplicationOptions options) {
  return [options = std::move(options)](
             const SessionTaskContext& context) -> std::unique_ptr<SessionTask> {
    if (!context.settings.replication_enabled) return nullptr;
    log::info("[REPL] Replication locale activee toutes les {}s",
              context.settings.replication_interval);
    return std::make_unique<ReplicationLoop>(context, options);
  };
}

}  // namespace bridge::replication
