#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace bridge::sql {

// "[dbo].[F_ARTICLE]", "dbo.F_ARTICLE" and "F_ARTICLE" all give {"dbo", "F_ARTICLE"}.
std::pair<std::string, std::string> _split_table_name(std::string_view name);

// The name between brackets, every "]" doubled, so it can only ever be one identifier.
std::string _quote_sql_name(std::string_view name);

// "[schema].[table]".
std::string _full_table_name(std::string_view schema, std::string_view table);

}  // namespace bridge::sql
