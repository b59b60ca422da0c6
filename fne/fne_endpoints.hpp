#pragma once

#include "runtime/dispatch/handler.hpp"

namespace bridge::fne {

// Adds sage/fne_doc, sage/fne_payload and sage/fne_refund_allocation to the read table.
void register_fne_reads(RouteTables& tables);

// Connection settings of the converter, from the primary database of config.json.
Json converter_settings(const Json& sql_settings);

}  // namespace bridge::fne
