#pragma once

#include <optional>
#include <string>

namespace standin::odbc {

// What the process-wide fault plan asks for the statement about to run.
struct StatementFault {
  bool fail = false;                    // fail it with 50001
  std::optional<std::string> hook_sql;  // run this on a second connection first
};

// Fault injection driven by the environment, shared by every connection of the
// process so a scenario spread over several connections counts its statements
// once: SQLSERVER_STANDIN_FAIL_AT=<n>, SQLSERVER_STANDIN_FAIL_COMMIT=1,
// SQLSERVER_STANDIN_HOOK_AT=<n>[,<n>...] with SQLSERVER_STANDIN_HOOK_SQL=<statement>
// (run before each listed statement), SQLSERVER_STANDIN_FAIL_ROW=<n> (the n-th
// parameter set of an INSERT fails as SQL Server reports a failed set of an
// array: its status says so, the other sets run, the call returns
// SQL_SUCCESS_WITH_INFO).
// The variables are read at every connect; the plan is re-armed (counter back
// to 0, one-shot faults ready again) only when their values or the data
// directory changed, so each test, which gets its own data directory, starts
// afresh. The query-plan log SQLSERVER_STANDIN_EXPLAIN=<file> is described in
// explain.hpp.
namespace faults {

void read_environment();
StatementFault next_statement();
// True once for the first commit after FAIL_COMMIT was armed.
bool take_commit_failure();
// Counts one parameter set of an INSERT; true for the set that
// SQLSERVER_STANDIN_FAIL_ROW=<n> names (the n-th of the process).
bool take_row_failure();

}  // namespace faults

// Text of every injected failure.
inline constexpr const char* kInjectedFailure = "Stand-in: échec injecté";
inline constexpr int kInjectedNative = 50001;

}  // namespace standin::odbc
