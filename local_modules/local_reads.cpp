#include "local_modules/local_reads.hpp"

#include "runtime/core/values.hpp"

namespace bridge::local {

namespace {

// Liveness of the local side: touches no database, so it answers even when
// none exists yet.
Json _sq_ping(const Json& /*params*/) {
  return Json::array(
      {Json{{"status", "ok"}, {"source", "local_sqlite"}, {"timestamp", iso_timestamp_now()}}});
}

}  // namespace

void register_local_reads(RouteTables& tables) {
  const ReadRoute routes[] = {
      {"local/ping", [](const BridgeContext&, const Json& params) { return _sq_ping(params); }},
  };
  for (const ReadRoute& route : routes) tables.reads.push_back(route);
}

}  // namespace bridge::local
