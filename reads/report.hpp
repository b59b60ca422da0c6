#pragma once

// What a Sage read handler file works with: request values, whole statements
// with named slots, filters and pages, the reporting period and the column
// sets of optional columns.

#include "runtime/core/json.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/period.hpp"
#include "runtime/sql/query.hpp"
#include "runtime/sql/sql_access.hpp"
#include "runtime/sql/sql_param.hpp"
#include "runtime/sql/table_columns.hpp"

namespace bridge::reads {

using sql::_date_params;
using sql::Filter;
using sql::fragment;
using sql::Page;
using sql::Period;
using sql::Slot;
using sql::SqlAccess;
using sql::SqlParam;
using sql::value;
using sql::with_period;

}  // namespace bridge::reads
