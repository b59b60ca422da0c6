#pragma once

// SQL Server's result-type rules for the expressions the bridge writes.

#include <optional>

#include "testing/sqlserver_standin/tsql/translator.hpp"

namespace standin {

using MaybeType = std::optional<TypeInfo>;

bool is_integer(const MaybeType& t);  // INT, BIGINT, SMALLINT, BIT
bool is_exact(const MaybeType& t);    // integers and DECIMAL
bool is_text(const MaybeType& t);
bool is_temporal(const MaybeType& t);  // DATE, DATETIME

TypeInfo decimal_type(int precision, int scale);
// Type of e1 op e2 for + - * / % (nullopt when an operand's type is unknown).
MaybeType arithmetic_type(char op, const MaybeType& a, const MaybeType& b);
// Result of CASE, COALESCE and UNION over two branches: the higher precedence
// type, decimals widened to hold both.
MaybeType combine_types(const MaybeType& a, const MaybeType& b);
MaybeType sum_type(const MaybeType& t);
MaybeType avg_type(const MaybeType& t);

}  // namespace standin
