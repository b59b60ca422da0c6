#include "testing/sqlserver_standin/tsql/types.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace standin {

bool is_integer(const MaybeType& t) {
  return t && (t->type == SqlType::Integer || t->type == SqlType::BigInt ||
               t->type == SqlType::SmallInt || t->type == SqlType::Bit);
}
bool is_exact(const MaybeType& t) { return is_integer(t) || (t && t->type == SqlType::Decimal); }
bool is_text(const MaybeType& t) { return t && t->type == SqlType::Text; }
bool is_temporal(const MaybeType& t) {
  return t && (t->type == SqlType::Date || t->type == SqlType::DateTime);
}

TypeInfo decimal_type(int precision, int scale) {
  TypeInfo t;
  t.type = SqlType::Decimal;
  t.precision = precision;
  t.scale = scale;
  return t;
}

namespace {

// Integers take part in decimal arithmetic as DECIMAL(p,0) of their width.
TypeInfo as_decimal(const TypeInfo& t) {
  switch (t.type) {
    case SqlType::BigInt:
      return decimal_type(19, 0);
    case SqlType::Integer:
      return decimal_type(10, 0);
    case SqlType::SmallInt:
      return decimal_type(5, 0);
    case SqlType::Bit:
      return decimal_type(1, 0);
    default:
      return t;
  }
}

int precedence(SqlType t) {
  switch (t) {
    case SqlType::DateTime:
      return 10;
    case SqlType::Date:
      return 9;
    case SqlType::Float:
      return 8;
    case SqlType::Decimal:
      return 7;
    case SqlType::BigInt:
      return 6;
    case SqlType::Integer:
      return 5;
    case SqlType::SmallInt:
      return 4;
    case SqlType::Bit:
      return 3;
    case SqlType::Text:
      return 1;
  }
  return 0;
}

// Multiplication and division keep at least 6 decimals when the precision
// overflows 38 (SQL Server 2016 and later).
TypeInfo reduce_product(int p, int s) {
  if (p <= 38) return decimal_type(p, s);
  int integral = p - s;
  if (integral < 32) return decimal_type(38, std::min(s, 38 - integral));
  return decimal_type(38, s < 6 ? s : 6);
}

}  // namespace

MaybeType arithmetic_type(char op, const MaybeType& a, const MaybeType& b) {
  if (!a || !b) return std::nullopt;
  if (a->type == SqlType::Float || b->type == SqlType::Float) {
    TypeInfo f;
    f.type = SqlType::Float;
    return f;
  }
  if (is_integer(a) && is_integer(b)) {
    return precedence(a->type) >= precedence(b->type) ? *a : *b;
  }
  if (!is_exact(a) || !is_exact(b)) return precedence(a->type) >= precedence(b->type) ? *a : *b;
  TypeInfo x = as_decimal(*a), y = as_decimal(*b);
  int p1 = x.precision, s1 = x.scale, p2 = y.precision, s2 = y.scale;
  switch (op) {
    case '+':
    case '-': {
      int s = std::max(s1, s2);
      int integral = std::max(p1 - s1, p2 - s2);
      int p = s + integral + 1;
      if (p > 38) {
        s = std::max(0, std::min(s, 38 - integral));
        p = 38;
      }
      return decimal_type(p, s);
    }
    case '*':
      return reduce_product(p1 + p2 + 1, s1 + s2);
    case '/': {
      int s = std::max(6, s1 + p2 + 1);
      return reduce_product(p1 - s1 + s2 + s, s);
    }
    default: {  // modulo
      int s = std::max(s1, s2);
      return decimal_type(std::min(38, std::min(p1 - s1, p2 - s2) + s), s);
    }
  }
}

MaybeType combine_types(const MaybeType& a, const MaybeType& b) {
  if (!a) return b;
  if (!b) return a;
  if (is_exact(a) && is_exact(b) && (a->type == SqlType::Decimal || b->type == SqlType::Decimal)) {
    TypeInfo x = as_decimal(*a), y = as_decimal(*b);
    int s = std::max(x.scale, y.scale);
    int integral = std::max(x.precision - x.scale, y.precision - y.scale);
    return decimal_type(std::min(38, s + integral), s);
  }
  if (a->type == SqlType::Text && b->type == SqlType::Text) {
    TypeInfo t = *a;
    t.length = (a->length == 0 || b->length == 0) ? 0 : std::max(a->length, b->length);
    return t;
  }
  return precedence(a->type) >= precedence(b->type) ? a : b;
}

MaybeType sum_type(const MaybeType& t) {
  if (!t) return t;
  if (t->type == SqlType::Decimal) return decimal_type(38, t->scale);
  if (t->type == SqlType::SmallInt || t->type == SqlType::Bit) {
    TypeInfo i;
    i.type = SqlType::Integer;
    return i;
  }
  return t;
}

MaybeType avg_type(const MaybeType& t) {
  if (!t) return t;
  if (t->type == SqlType::Decimal) return decimal_type(38, std::max(t->scale, 6));
  return sum_type(t);
}

std::optional<TypeInfo> parse_declared_type(std::string_view declared) {
  std::string name;
  size_t i = 0;
  while (i < declared.size() && std::isspace(static_cast<unsigned char>(declared[i]))) ++i;
  while (i < declared.size() &&
         (std::isalnum(static_cast<unsigned char>(declared[i])) || declared[i] == '_'))
    name += static_cast<char>(std::toupper(static_cast<unsigned char>(declared[i++])));
  std::vector<int> args;
  bool max_length = false;
  size_t open = declared.find('(', i);
  if (open != std::string_view::npos) {
    size_t close = declared.find(')', open);
    std::string inside(declared.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    size_t pos = 0;
    while (pos <= inside.size()) {
      size_t comma = inside.find(',', pos);
      std::string part =
          inside.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
      std::string digits;
      for (char c : part) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '-')
          max_length = true;  // MAX, or -1 as stored
      }
      args.push_back(digits.empty() ? 0 : std::stoi(digits));
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
  }
  TypeInfo t;
  if (name == "INT" || name == "INTEGER" || name == "TINYINT") {
    t.type = SqlType::Integer;
  } else if (name == "BIGINT") {
    t.type = SqlType::BigInt;
  } else if (name == "SMALLINT") {
    t.type = SqlType::SmallInt;
  } else if (name == "BIT") {
    t.type = SqlType::Bit;
  } else if (name == "FLOAT" || name == "REAL" || name == "DOUBLE") {
    t.type = SqlType::Float;
  } else if (name == "DECIMAL" || name == "NUMERIC") {
    t = decimal_type(args.empty() ? 18 : args[0], args.size() > 1 ? args[1] : 0);
  } else if (name == "MONEY") {
    t = decimal_type(19, 4);
  } else if (name == "SMALLMONEY") {
    t = decimal_type(10, 4);
  } else if (name == "DATETIME" || name == "SMALLDATETIME" || name == "DATETIME2") {
    t.type = SqlType::DateTime;
  } else if (name == "DATE") {
    t.type = SqlType::Date;
  } else if (name == "VARCHAR" || name == "NVARCHAR" || name == "CHAR" || name == "NCHAR" ||
             name == "TEXT" || name == "NTEXT" || name == "SYSNAME") {
    t.type = SqlType::Text;
    t.length = (max_length || args.empty()) ? (name == "CHAR" || name == "NCHAR" ? 1 : 0) : args[0];
    if (name == "SYSNAME") t.length = 128;
    if (name == "TEXT" || name == "NTEXT") t.length = 0;
    if ((name == "VARCHAR" || name == "NVARCHAR") && args.empty() && !max_length) t.length = 1;
  } else if (name == "BINARY" || name == "VARBINARY" || name == "IMAGE" || name == "TIMESTAMP" ||
             name == "ROWVERSION") {
    t.type = SqlType::Text;
    t.binary = true;
    t.length = (name == "TIMESTAMP" || name == "ROWVERSION") ? 8
               : (max_length || name == "IMAGE")             ? 0
               : args.empty()                                ? 1
                                                             : args[0];
  } else if (name == "TIME" || name == "DATETIMEOFFSET" || name == "UNIQUEIDENTIFIER") {
    // Kept and returned as their text forms.
    t.type = SqlType::Text;
    t.length = name == "TIME" ? 16 : name == "DATETIMEOFFSET" ? 34 : 36;
  } else {
    return std::nullopt;
  }
  return t;
}

}  // namespace standin
