#pragma once

// EXEC sp_rename N'schema.table', N'new_table': a table renamed in its schema.

#include <string_view>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

// `object` as sp_rename takes it ("dbo.T", "[dbo].[T]" or "T"); `new_name`
// is taken as written. Errors 15248 (no such table) and 15335 (name in use),
// as SQL Server raises them.
Translation translate_rename(std::string_view object, std::string_view new_name,
                             const Catalog& catalog);

}  // namespace standin
