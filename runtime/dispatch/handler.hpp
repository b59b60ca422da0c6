#pragma once

#include "runtime/core/json.hpp"
#include "runtime/sql/rows.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace bridge {

struct ClientSettings;
namespace sql {
class SqlAccess;
}

// What a handler may reach. Handlers take the narrowest part they need; the
// route entries adapt them to the uniform signatures below.
struct BridgeContext {
  const ClientSettings& settings;
  const sql::SqlAccess& sql;
};

// What a read handler gives back: a list of row maps as JSON (one local
// handler returns a map), or a compact row set, which reaches the frame as
// it stands. Either way it reads as JSON where JSON is wanted.
class ReadResult {
 public:
  ReadResult() = default;
  ReadResult(Json value) : value_(std::move(value)) {}     // NOLINT: implicit by design
  ReadResult(sql::Rows rows) : value_(std::move(rows)) {}  // NOLINT: implicit by design

  // A list counts its rows, a map its keys.
  std::size_t size() const {
    if (const auto* rows = std::get_if<sql::Rows>(&value_)) return rows->size();
    return std::get<Json>(value_).size();
  }
  // The JSON value, or null for a row set.
  const Json* json() const { return std::get_if<Json>(&value_); }
  Json to_json() const& {
    if (const auto* rows = std::get_if<sql::Rows>(&value_)) return rows->to_json();
    return std::get<Json>(value_);
  }
  Json to_json() && {
    if (auto* json = std::get_if<Json>(&value_)) return std::move(*json);
    return std::get<sql::Rows>(value_).to_json();
  }
  operator Json() const& { return to_json(); }               // NOLINT
  operator Json() && { return std::move(*this).to_json(); }  // NOLINT
  // Appends the value as dump_frame writes it.
  void write(std::string& out) const;
  // At least the size `write` appends, where it is cheap to know; else 0.
  std::size_t frame_size_bound() const {
    const auto* rows = std::get_if<sql::Rows>(&value_);
    return rows != nullptr ? rows->frame_size_bound() : 0;
  }

 private:
  std::variant<Json, sql::Rows> value_;
};

using ReadHandler = std::function<ReadResult(const BridgeContext&, const Json& params)>;
// A write handler takes the upper-cased method and returns the result map.
using WriteHandler =
    std::function<Json(const BridgeContext&, const std::string& method, const Json& params)>;
// The total count of a paged list, sent in place of the row count.
using CountHandler = std::function<std::int64_t(const BridgeContext&, const Json& params)>;

namespace detail {

// The handler shapes of the handler files, each adapted to the uniform call.
inline ReadHandler adapt_read(ReadHandler handler) { return handler; }
inline ReadHandler adapt_read(Json (*handler)(const sql::SqlAccess&, const Json&)) {
  return [handler](const BridgeContext& context, const Json& params) {
    return handler(context.sql, params);
  };
}
inline ReadHandler adapt_read(sql::Rows (*handler)(const sql::SqlAccess&, const Json&)) {
  return [handler](const BridgeContext& context, const Json& params) {
    return ReadResult(handler(context.sql, params));
  };
}
inline ReadHandler adapt_read(Json (*handler)(const Json&)) {
  return [handler](const BridgeContext&, const Json& params) { return handler(params); };
}

inline WriteHandler adapt_write(WriteHandler handler) { return handler; }
inline WriteHandler adapt_write(Json (*handler)(const sql::SqlAccess&, const std::string&,
                                                const Json&)) {
  return [handler](const BridgeContext& context, const std::string& method, const Json& params) {
    return handler(context.sql, method, params);
  };
}
inline WriteHandler adapt_write(Json (*handler)(const std::string&, const Json&)) {
  return [handler](const BridgeContext&, const std::string& method, const Json& params) {
    return handler(method, params);
  };
}

inline CountHandler adapt_count(CountHandler count) { return count; }
inline CountHandler adapt_count(std::int64_t (*count)(const sql::SqlAccess&, const Json&)) {
  return [count](const BridgeContext& context, const Json& params) {
    return count(context.sql, params);
  };
}

}  // namespace detail

struct ReadRoute {
  // Any handler shape of `detail::adapt_read`, and optionally a count.
  template <typename Handler>
  ReadRoute(std::string_view route, Handler handler)
      : endpoint(route), handler(detail::adapt_read(std::move(handler))) {}
  template <typename Handler, typename Count>
  ReadRoute(std::string_view route, Handler handler, Count count)
      : endpoint(route),
        handler(detail::adapt_read(std::move(handler))),
        count(detail::adapt_count(std::move(count))) {}

  std::string endpoint;
  ReadHandler handler;
  CountHandler count;  // empty: the total is the number of rows
};

struct WriteRoute {
  template <typename Handler>
  WriteRoute(std::string_view route, Handler handler)
      : endpoint(route), handler(detail::adapt_write(std::move(handler))) {}

  std::string endpoint;
  WriteHandler handler;
};

// Filled by the central route list from each handler file's table; the
// dispatcher only looks routes up. An endpoint registered twice in one table
// is a programming error: it throws at start-up, before any connection.
class RouteTables {
 public:
  void add_reads(std::initializer_list<ReadRoute> routes);
  void add_writes(std::initializer_list<WriteRoute> routes);
  void add_read(ReadRoute route);
  void add_write(WriteRoute route);

  const std::vector<WriteRoute>& writes() const { return writes_; }  // exact, then first prefix
  const std::vector<ReadRoute>& reads() const { return reads_; }     // exact match only

 private:
  std::vector<WriteRoute> writes_;
  std::vector<ReadRoute> reads_;
};

}  // namespace bridge
