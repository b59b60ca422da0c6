#include "testing/sqlserver_standin/tsql/session_values.hpp"

namespace standin {

std::optional<SessionValue> session_value(const std::vector<Token>& tokens, size_t at,
                                          const Session& session) {
  const auto token = [&](size_t i) -> const Token& {
    return tokens[std::min(at + i, tokens.size() - 1)];
  };
  if (token(0).is("@@SERVERNAME")) return SessionValue{session.server_name, 1};
  if (!token(0).is("DB_NAME") || !token(1).is_symbol("(")) return std::nullopt;
  if (!token(2).is_symbol(")"))
    throw SqlServerError("42000", 50000,
                         "Stand-in: construction T-SQL non prise en charge: DB_NAME(id)");
  return SessionValue{session.database, 3};
}

}  // namespace standin
