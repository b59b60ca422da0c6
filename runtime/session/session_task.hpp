#pragma once

#include "runtime/config/client_settings.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <memory>

namespace bridge {

// Work that the session loop starts once per client beside its connections
// (the replication loop). The executables hand in its factory, as they hand
// in the route tables, so the session never includes a subsystem folder.
class SessionTask {
 public:
  virtual ~SessionTask() = default;
  // Any thread, never blocks: a pending wait ends at once and work in
  // progress is cancelled.
  virtual void stop() = 0;
};

struct SessionTaskContext {
  boost::asio::any_io_executor executor;  // the client's event loop
  boost::asio::thread_pool& workers;      // the client's worker pool
  const ClientSettings& settings;         // outlives the task
};

// Starts the task on the context's executor; nullptr when there is nothing to run.
using SessionTaskFactory = std::function<std::unique_ptr<SessionTask>(const SessionTaskContext&)>;

}  // namespace bridge
