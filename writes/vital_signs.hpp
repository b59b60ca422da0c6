#pragma once

// Vital signs measured by the medical devices, stored in the bridge's own
// table of the company database. The platform keeps every measure too, so a
// database that cannot take one never fails the push.

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"
#include "writes/piece_numbering.hpp"

#include <string>

namespace bridge::writes {

// One measure of the payload. The result carries its own `success`: false
// only for a measure without device, kind or value. `now` times a measure
// sent without its time.
Json _w_medical_vitaux_push(const sql::SqlAccess& db, const std::string& method, const Json& params,
                            Clock::time_point now = Clock::now());

// The measures of `vitaux`, each pushed as above for the batch's device.
Json _w_medical_vitaux_push_batch(const sql::SqlAccess& db, const std::string& method,
                                  const Json& params, Clock::time_point now = Clock::now());

// Adds `medical/vitaux/push` and `medical/vitaux/push-batch` to the write table.
void register_vital_sign_writes(RouteTables& tables);

}  // namespace bridge::writes
