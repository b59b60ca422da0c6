#pragma once

#include "runtime/core/json.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bridge {

struct ClientSettings;
namespace sql {
class SqlAccess;
}

// What a handler may reach. Handlers take the narrowest part they need; the
// registration tables adapt them to the uniform signatures below.
struct BridgeContext {
  const ClientSettings& settings;
  const sql::SqlAccess& sql;
};

// A read handler returns a list of row maps (one local handler returns a map).
using ReadHandler = std::function<Json(const BridgeContext&, const Json& params)>;
// A write handler takes the upper-cased method and returns the result map.
using WriteHandler =
    std::function<Json(const BridgeContext&, const std::string& method, const Json& params)>;
// Total count of `sage/documents`, used in place of the row count when present.
using CountHandler = std::function<std::int64_t(const BridgeContext&, const Json& params)>;

struct ReadRoute {
  std::string endpoint;
  ReadHandler handler;
};

struct WriteRoute {
  std::string endpoint;
  WriteHandler handler;
};

// Filled by the central route list; the dispatcher only looks routes up.
struct RouteTables {
  std::vector<WriteRoute> writes;  // lookup order: exact match, then first prefix
  std::vector<ReadRoute> reads;    // exact match only
  CountHandler count_documents;    // empty until document reads are registered
};

}  // namespace bridge
