#pragma once

#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/dispatch/reply.hpp"
#include "runtime/sql/sql_access.hpp"

// awaitable.hpp uses std::exchange without including <utility> (Boost 1.74).
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace bridge {

// A request message the bridge cannot serve at all; the session ends the
// connection on it. Handler failures never take this form.
class MalformedRequest : public BridgeError {
  using BridgeError::BridgeError;
};

// A request id as log lines show it: text as is, any other value as JSON.
std::string request_id_text(const Json& request_id);

// Turns one request message into its response envelope: picks read or write,
// finds the handler, runs it on the worker pool, wraps the outcome.
class Dispatcher {
 public:
  // `settings` and `workers` must outlive the dispatcher, and the pool must be
  // joined before the dispatcher goes (jobs on it use the route tables).
  Dispatcher(RouteTables routes, const ClientSettings& settings, boost::asio::thread_pool& workers);

  // Returns the envelope; throws MalformedRequest when `endpoint` is missing or
  // not text, `params` is neither an object nor null, or `_method` is not text.
  boost::asio::awaitable<Json> handle_request(Json message);
  // The same envelope, with a read's rows kept as the handler gave them, for
  // the frame to be written from them.
  boost::asio::awaitable<Reply> respond(Json message);

  // Exact match first, then the first route the endpoint extends with "/".
  const WriteHandler* _get_write_handler(std::string_view endpoint) const;
  // Exact match only.
  const ReadRoute* _get_handler(std::string_view endpoint) const;

 private:
  boost::asio::awaitable<Reply> handle_write(const std::string& method, const std::string& endpoint,
                                             Json params);
  boost::asio::awaitable<Reply> handle_read(const std::string& endpoint, Json params);

  RouteTables routes_;
  sql::SqlAccess sql_;  // built from the settings; connections open per statement
  BridgeContext context_;
  boost::asio::thread_pool& workers_;
};

}  // namespace bridge
