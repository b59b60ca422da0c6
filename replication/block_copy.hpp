#pragma once

#include "replication/replica_columns.hpp"
#include "replication/stop_signal.hpp"
#include "runtime/sql/odbc.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace bridge::replication {

struct BlockCopyOptions {
  std::size_t block_rows = 1000;
  // A block holding long values (MAX, TEXT, IMAGE) is sent early once they
  // add up to this many bytes, so a table of large documents never needs a
  // block of 1000 of them in memory.
  std::size_t long_bytes_per_block = 16U << 20U;
  StopSignal* stop = nullptr;                            // checked between blocks
  std::function<void(std::int64_t copied)> after_block;  // rows copied so far
};

// Runs `select_sql` (its columns are `columns`, in that order) on `source` and
// inserts every row through `insert_sql` (one marker per column, same order)
// on `target`, block by block: rows fetched in blocks of `block_rows` into
// column arrays, which the insert then takes as arrays of parameters, each
// value bound as its column's type (decimals with their precision and scale,
// date-times with their fractional digits, binary and row versions as
// binary). Tables with long columns are fetched row by row. Every parameter
// set the driver reports as failed, or did not process, fails the copy with
// its row number. Commits nothing. Returns the number of rows inserted.
std::int64_t copy_rows(sql::Connection& source, sql::Connection& target,
                       const std::vector<ColumnDescription>& columns, std::string_view select_sql,
                       std::string_view insert_sql, const BlockCopyOptions& options);

}  // namespace bridge::replication
