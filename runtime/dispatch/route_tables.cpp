#include "runtime/core/values.hpp"
#include "runtime/dispatch/handler.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge {

namespace {

template <typename Route>
void append(std::vector<Route>& table, Route route, std::string_view table_name) {
  const bool taken = std::any_of(table.begin(), table.end(), [&](const Route& existing) {
    return existing.endpoint == route.endpoint;
  });
  if (taken) {
    throw BridgeError(fmt::format("Route enregistrée deux fois dans la table des {}: {}",
                                  table_name, route.endpoint));
  }
  table.push_back(std::move(route));
}

}  // namespace

void RouteTables::add_read(ReadRoute route) { append(reads_, std::move(route), "lectures"); }

void RouteTables::add_write(WriteRoute route) { append(writes_, std::move(route), "écritures"); }

void RouteTables::add_reads(std::initializer_list<ReadRoute> routes) {
  for (const ReadRoute& route : routes) add_read(route);
}

void RouteTables::add_writes(std::initializer_list<WriteRoute> routes) {
  for (const WriteRoute& route : routes) add_write(route);
}

}  // namespace bridge
