#pragma once

// One request through a dispatcher holding `tables`, the way the session
// hands it over; returns the response envelope.

#include "runtime/config/client_settings.hpp"
#include "runtime/core/json.hpp"
#include "runtime/dispatch/dispatcher.hpp"
#include "runtime/dispatch/handler.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include <string>
#include <utility>

namespace bridge::test {

inline Json dispatch(RouteTables tables, const ClientSettings& settings,
                     const std::string& endpoint, Json params, boost::asio::thread_pool& workers) {
  Dispatcher dispatcher(std::move(tables), settings, workers);
  boost::asio::io_context io;
  auto result =
      boost::asio::co_spawn(io,
                            dispatcher.handle_request(Json{{"type", "request"},
                                                           {"request_id", "r1"},
                                                           {"endpoint", endpoint},
                                                           {"params", std::move(params)}}),
                            boost::asio::use_future);
  io.run();
  return result.get();
}

}  // namespace bridge::test
