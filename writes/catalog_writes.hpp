#pragma once

// Creating, changing and deleting Sage articles (F_ARTICLE) and customer and
// supplier accounts (F_COMPTET).

#include "runtime/core/json.hpp"
#include "runtime/dispatch/handler.hpp"
#include "runtime/sql/sql_access.hpp"

#include <string>

namespace bridge::writes {

Json _w_articles(const sql::SqlAccess& db, const std::string& method, const Json& params);
// `ct_type`: 0 for customers, 1 for suppliers.
Json _w_comptet(const sql::SqlAccess& db, const std::string& method, const Json& params,
                int ct_type);
Json _w_clients(const sql::SqlAccess& db, const std::string& method, const Json& params);
Json _w_fournisseurs(const sql::SqlAccess& db, const std::string& method, const Json& params);

// Adds `sage/articles`, `sage/clients` and `sage/fournisseurs` to the write table.
void register_catalog_writes(RouteTables& tables);

}  // namespace bridge::writes
