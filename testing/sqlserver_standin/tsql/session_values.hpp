#pragma once

// What a connection says of itself: @@SERVERNAME and DB_NAME().

#include <optional>
#include <string>

#include "testing/sqlserver_standin/tsql/tokenizer.hpp"
#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

struct SessionValue {
  std::string text;
  size_t tokens = 0;  // tokens the expression takes
};

// The value when the tokens from `at` spell @@SERVERNAME or DB_NAME(); nullopt otherwise.
// DB_NAME with an argument is outside the dialect (throws SqlServerError 50000).
std::optional<SessionValue> session_value(const std::vector<Token>& tokens, size_t at,
                                          const Session& session);

}  // namespace standin
