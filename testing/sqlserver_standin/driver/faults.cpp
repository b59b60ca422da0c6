#include "testing/sqlserver_standin/driver/faults.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>

namespace standin::odbc::faults {

namespace {

struct Plan {
  std::string signature;   // the variables' values when the plan was armed
  long fail_at = 0;        // 0 = none
  std::set<long> hook_at;  // statement numbers
  std::string hook_sql;
  bool fail_commit = false;
  long statements = 0;
  long fail_row = 0;  // 0 = none
  long rows = 0;
};

std::mutex mutex;
Plan plan;
// Whether FAIL_ROW is armed: parameter sets are counted only then, so a bulk
// insert takes no lock per row.
std::atomic<bool> rows_counted{false};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

long positive(const std::string& text) {
  char* end = nullptr;
  long n = std::strtol(text.c_str(), &end, 10);
  return (end != text.c_str() && *end == '\0' && n > 0) ? n : 0;
}

// "4,8,12": the positive numbers of a comma list.
std::set<long> positives(const std::string& text) {
  std::set<long> numbers;
  std::istringstream items(text);
  for (std::string item; std::getline(items, item, ',');) {
    if (const long n = positive(item)) numbers.insert(n);
  }
  return numbers;
}

}  // namespace

void read_environment() {
  std::string fail_at = env("SQLSERVER_STANDIN_FAIL_AT");
  std::string fail_commit = env("SQLSERVER_STANDIN_FAIL_COMMIT");
  std::string hook_at = env("SQLSERVER_STANDIN_HOOK_AT");
  std::string hook_sql = env("SQLSERVER_STANDIN_HOOK_SQL");
  std::string fail_row = env("SQLSERVER_STANDIN_FAIL_ROW");
  std::string signature = fail_row + '\n' + fail_at + '\n' + fail_commit + '\n' + hook_at + '\n' +
                          hook_sql + '\n' + env("SQLSERVER_STANDIN_DATA");
  std::lock_guard lock(mutex);
  if (signature == plan.signature) return;
  plan = Plan{};
  plan.signature = signature;
  plan.fail_at = positive(fail_at);
  plan.fail_commit = fail_commit == "1";
  plan.fail_row = positive(fail_row);
  rows_counted = plan.fail_row != 0;
  if (!hook_sql.empty()) {
    plan.hook_at = positives(hook_at);
    plan.hook_sql = hook_sql;
  }
}

StatementFault next_statement() {
  std::lock_guard lock(mutex);
  StatementFault fault;
  ++plan.statements;
  if (plan.hook_at.contains(plan.statements)) fault.hook_sql = plan.hook_sql;
  fault.fail = plan.fail_at != 0 && plan.statements == plan.fail_at;
  return fault;
}

bool take_commit_failure() {
  std::lock_guard lock(mutex);
  bool fail = plan.fail_commit;
  plan.fail_commit = false;
  return fail;
}

bool take_row_failure() {
  if (!rows_counted) return false;
  std::lock_guard lock(mutex);
  ++plan.rows;
  return plan.fail_row != 0 && plan.rows == plan.fail_row;
}

}  // namespace standin::odbc::faults
