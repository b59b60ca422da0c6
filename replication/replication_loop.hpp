#pragma once

#include "replication/replicator.hpp"
#include "runtime/session/session_task.hpp"

#include <chrono>
#include <optional>

namespace bridge::replication {

struct ReplicationOptions {
  // The pause between cycles; the client's `replication_interval` seconds when unset.
  std::optional<std::chrono::milliseconds> interval;
  ReplicationHooks hooks;
};

// The factory the executables hand to the client: when replication is
// enabled, logs "[REPL] Replication locale activee toutes les Ns" and starts
// the loop on the client's event loop; nullptr otherwise.
SessionTaskFactory replication_task_factory(ReplicationOptions options = {});

// The replication loop of one client: a cycle on the worker pool, holding the
// process-wide cycle lock, then the interval, until stopped. A stop ends the
// pause at once and cancels the cycle in progress.
class ReplicationLoop : public SessionTask {
 public:
  ReplicationLoop(const SessionTaskContext& context, ReplicationOptions options);
  ~ReplicationLoop() override;
  void stop() override;

  // The last cycle's summary (null before the first one ends).
  Json last_summary() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace bridge::replication
