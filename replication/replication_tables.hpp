#pragma once

#include "runtime/core/json.hpp"

#include <string>
#include <vector>

namespace bridge::replication {

// The tables copied when `replication.tables` is unset: the nine tables every
// replica needs, and every F_, P_ and NUVARO_ table that the handlers' own
// statements name after FROM, JOIN, INTO or UPDATE, sorted by code point.
// Fixed here when the program is built; a test scans the handlers' SQL and
// fails when a handler names a table missing from it.
const std::vector<std::string>& _default_replication_tables();

// `replication.tables` (else the default list), empty entries skipped, the
// others trimmed, minus the entries of `exclude_tables` (whole entries,
// compared case-insensitively), in list order.
std::vector<std::string> _get_replication_tables(const Json& replication_cfg);

}  // namespace bridge::replication
