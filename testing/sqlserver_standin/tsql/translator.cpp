// Recursive-descent translation of the bridge's T-SQL into SQLite SQL. Each
// expression is translated together with its SQL Server type, so decimal
// scales, integer division and date conversions follow SQL Server.

#include "testing/sqlserver_standin/tsql/translator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "testing/sqlserver_standin/tsql/column_types.hpp"
#include "testing/sqlserver_standin/tsql/integer_range.hpp"
#include "testing/sqlserver_standin/tsql/limits.hpp"
#include "testing/sqlserver_standin/tsql/rename.hpp"
#include "testing/sqlserver_standin/tsql/session_values.hpp"
#include "testing/sqlserver_standin/tsql/tokenizer.hpp"
#include "testing/sqlserver_standin/tsql/types.hpp"

namespace standin {

namespace {

[[noreturn]] void unsupported(std::string_view what) {
  throw SqlServerError("42000", 50000,
                       "Stand-in: construction T-SQL non prise en charge: " + std::string(what));
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

TypeInfo simple(SqlType t, int length = 0) {
  TypeInfo info;
  info.type = t;
  info.length = length;
  return info;
}

// Words that end an expression or a source: never taken as an alias.
bool reserved(const Token& t) {
  static const std::set<std::string> words = {
      "FROM",  "WHERE", "GROUP", "HAVING", "ORDER", "UNION",  "EXCEPT",  "INTERSECT", "OFFSET",
      "FETCH", "ON",    "JOIN",  "INNER",  "LEFT",  "RIGHT",  "FULL",    "CROSS",     "OUTER",
      "AND",   "OR",    "NOT",   "AS",     "WITH",  "SELECT", "SET",     "VALUES",    "WHEN",
      "THEN",  "ELSE",  "END",   "IS",     "IN",    "LIKE",   "BETWEEN", "ROWS",      "OPTION",
      "ASC",   "DESC",  "BY",    "APPLY",  "INTO",  "OVER"};
  return t.kind == TokenKind::Word && words.count(upper(t.text)) > 0;
}

struct Column {
  std::string name;
  MaybeType type;
  // A text column SQLite already compares with SQLSERVER_CI: a base table's
  // column (every table is created here, COLLATE SQLSERVER_CI on each text
  // column) or a derived column that is one unchanged.
  bool collated = false;
};

struct Source {
  std::string alias;    // name the query refers to it by
  std::string display;  // name used in SQL Server's messages
  std::vector<Column> columns;
};

struct Scope {
  std::vector<Source> sources;
  const Scope* parent = nullptr;
  std::set<std::string> group_sql;      // translated GROUP BY expressions
  std::set<std::string> group_columns;  // their column keys
};

struct Expr {
  std::string sql;
  MaybeType type;
  std::vector<std::string> bare;  // column keys outside any aggregate
  bool aggregate = false;
  bool subquery = false;  // holds a sub-query outside any aggregate (SQL Server's 130 and 144)
  bool text_literal = false;
  bool collated = false;    // a plain reference to a Column marked collated
  std::string column_name;  // set for a plain column reference
  std::string column_key;
};

struct Query {
  std::string sql;
  std::vector<Column> columns;
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, const Catalog& catalog, const Session& session)
      : t_(std::move(tokens)), catalog_(catalog), session_(session) {}

  Translation statement();

 private:
  // ---- token helpers ----
  const Token& peek(size_t ahead = 0) const { return t_[std::min(pos_ + ahead, t_.size() - 1)]; }
  const Token& next() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
  bool accept(std::string_view word) {
    if (!peek().is(word)) return false;
    ++pos_;
    return true;
  }
  bool accept_symbol(std::string_view s) {
    if (!peek().is_symbol(s)) return false;
    ++pos_;
    return true;
  }
  [[noreturn]] void syntax() const {
    const Token& t = peek();
    throw SqlServerError("42000", 102,
                         fmt::format("Incorrect syntax near '{}'.",
                                     t.kind == TokenKind::End ? "end of statement" : t.text));
  }
  void expect(std::string_view word) {
    if (!accept(word)) syntax();
  }
  void expect_symbol(std::string_view s) {
    if (!accept_symbol(s)) syntax();
  }
  std::string name() {
    const Token& t = peek();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::Quoted) syntax();
    ++pos_;
    return t.text;
  }
  std::vector<std::string> dotted_name() {
    std::vector<std::string> parts{name()};
    while (peek().is_symbol(".") &&
           (peek(1).kind == TokenKind::Word || peek(1).kind == TokenKind::Quoted)) {
      ++pos_;
      parts.push_back(name());
    }
    return parts;
  }
  void skip_parenthesised() {
    expect_symbol("(");
    int depth = 1;
    while (depth > 0) {
      const Token& t = next();
      if (t.kind == TokenKind::End) syntax();
      if (t.is_symbol("(")) ++depth;
      if (t.is_symbol(")")) --depth;
    }
  }
  void skip_hints() {
    if (!peek().is("WITH") || !peek(1).is_symbol("(")) return;
    size_t start = pos_;
    ++pos_;
    skip_parenthesised();
    for (size_t i = start; i < pos_; ++i)
      update_locks_ =
          update_locks_ || t_[i].is("UPDLOCK") || t_[i].is("XLOCK") || t_[i].is("TABLOCKX");
  }
  std::string parameter(const Token& t) { return "?" + std::to_string(t.parameter); }

  // ---- tables ----
  struct TableName {
    std::string schema = "dbo", table, written;
  };
  TableName table_name() {
    auto parts = dotted_name();
    TableName n;
    n.table = parts.back();
    if (parts.size() >= 2) n.schema = parts[parts.size() - 2];
    for (size_t i = 0; i < parts.size(); ++i) n.written += (i ? "." : "") + parts[i];
    return n;
  }
  static std::string storage(const TableName& n) {
    return iequals(n.schema, "dbo") ? n.table : n.schema + "." + n.table;
  }
  std::vector<Column> table_columns(const TableName& n) {
    std::vector<Column> cols;
    for (const auto& c : catalog_.columns(n.schema, n.table)) {
      MaybeType type = catalog_.column_type(n.schema, n.table, c);
      cols.push_back({c, type, is_text(type)});
    }
    if (cols.empty())
      throw SqlServerError("42S02", 208, "Invalid object name '" + n.written + "'.");
    return cols;
  }
  bool catalogue_view(const TableName& n, std::string& sql, std::vector<Column>& cols);

  // ---- queries ----
  Query query(const Scope* parent);
  Query select(const Scope* parent);
  std::string from_clause(Scope& scope);
  void source(Scope& scope, std::string& sql);
  std::string limit_count(const Expr& e, LimitClause clause);

  // ---- expressions ----
  Expr expr(Scope& s) { return disjunction(s); }
  Expr disjunction(Scope& s);
  Expr conjunction(Scope& s);
  Expr negation(Scope& s);
  Expr predicate(Scope& s);
  Expr additive(Scope& s);
  Expr multiplicative(Scope& s);
  Expr unary(Scope& s);
  Expr primary(Scope& s);
  Expr column_ref(Scope& s);
  Expr function(Scope& s, const std::string& fn);
  Expr cast(Scope& s, const Expr& value, std::optional<TypeInfo> target, bool text_default,
            int style);
  std::optional<TypeInfo> type_name(bool& had_length);
  Expr compare(const Expr& a, const std::string& op, const Expr& b);
  std::string window(Scope& s, Expr& e);
  void finish(Scope& s, Expr& e) const {
    if (!s.group_sql.empty() && s.group_sql.count(e.sql)) e.bare.clear();
  }
  static void absorb(Expr& into, const Expr& part) {
    into.bare.insert(into.bare.end(), part.bare.begin(), part.bare.end());
    into.aggregate = into.aggregate || part.aggregate;
    into.subquery = into.subquery || part.subquery;
  }
  // Text that SQLite would compare, group or sort with BINARY carries the
  // default collation explicitly: results of functions, literals, columns of
  // derived tables, unions and CTEs.
  static std::string collated(const Expr& e) {
    return is_text(e.type) && !e.collated ? e.sql + " COLLATE SQLSERVER_CI" : e.sql;
  }
  static std::string date_arg(const Expr& e);
  // `left OP right` of two conditions: a BIT, no longer a column.
  static Expr logical(Expr left, const Expr& right, const char* op) {
    left.sql = "(" + left.sql + " " + op + " " + right.sql + ")";
    absorb(left, right);
    left.type = simple(SqlType::Bit);
    left.column_key.clear();
    left.column_name.clear();
    return left;
  }

  // ---- other statements ----
  Translation create();
  Translation create_table();
  Translation create_index(bool unique);
  Translation insert();
  Translation update();
  Translation remove();
  Translation alter();
  struct Identity {
    bool present = false;
    std::string column;
    size_t item = 0;  // index of its definition among the CREATE TABLE items
  };
  std::string column_definition(const std::string& table, Identity& identity);
  std::string value_for(const Expr& e, const MaybeType& target) const;

  std::vector<Token> t_;
  size_t pos_ = 0;
  const Catalog& catalog_;
  const Session& session_;
  std::vector<std::pair<std::string, std::vector<Column>>> ctes_;
  bool update_locks_ = false;
};

// ---------------------------------------------------------------- catalogue

bool Parser::catalogue_view(const TableName& n, std::string& sql, std::vector<Column>& cols) {
  auto text = [](int len = 128) { return MaybeType(simple(SqlType::Text, len)); };
  MaybeType integer = simple(SqlType::Integer);
  const std::string schema_of =
      "CASE WHEN instr(m.name, '.') > 0 THEN substr(m.name, 1, instr(m.name, '.') - 1) ELSE 'dbo' "
      "END";
  const std::string table_of =
      "CASE WHEN instr(m.name, '.') > 0 THEN substr(m.name, instr(m.name, '.') + 1) ELSE m.name "
      "END";
  const std::string user_tables =
      "m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND m.name NOT LIKE "
      "'standin\\_%' ESCAPE '\\'";
  bool has_schemas = !catalog_.columns("dbo", "standin_schemas").empty();
  std::string schemas =
      "SELECT 'dbo' AS name, 1 AS schema_id UNION ALL SELECT 'guest', 2 UNION ALL "
      "SELECT 'INFORMATION_SCHEMA', 3 UNION ALL SELECT 'sys', 4";
  if (has_schemas) schemas += " UNION ALL SELECT name, 4 + rowid FROM standin_schemas";
  std::string owner = upper(n.schema), table = upper(n.table);
  if (owner == "INFORMATION_SCHEMA" && table == "COLUMNS") {
    sql = fmt::format(
        "(SELECT {} AS TABLE_CATALOG, {} AS TABLE_SCHEMA, {} AS TABLE_NAME, p.name AS COLUMN_NAME, "
        "p.cid + 1 AS ORDINAL_POSITION, p.dflt_value AS COLUMN_DEFAULT, "
        "CASE WHEN p.\"notnull\" THEN 'NO' ELSE 'YES' END AS IS_NULLABLE, "
        "standin_type_part(p.type, 'name') AS DATA_TYPE, "
        "standin_type_part(p.type, 'length') AS CHARACTER_MAXIMUM_LENGTH, "
        "standin_type_part(p.type, 'precision') AS NUMERIC_PRECISION, "
        "standin_type_part(p.type, 'scale') AS NUMERIC_SCALE, "
        "standin_type_part(p.type, 'dtprecision') AS DATETIME_PRECISION "
        "FROM sqlite_master m JOIN pragma_table_info(m.name) p WHERE {})",
        literal(session_.database), schema_of, table_of, user_tables);
    cols = {{"TABLE_CATALOG", text()},
            {"TABLE_SCHEMA", text()},
            {"TABLE_NAME", text()},
            {"COLUMN_NAME", text()},
            {"ORDINAL_POSITION", integer},
            {"COLUMN_DEFAULT", text(4000)},
            {"IS_NULLABLE", text(3)},
            {"DATA_TYPE", text()},
            {"CHARACTER_MAXIMUM_LENGTH", integer},
            {"NUMERIC_PRECISION", integer},
            {"NUMERIC_SCALE", integer},
            {"DATETIME_PRECISION", integer}};
  } else if (owner == "INFORMATION_SCHEMA" && table == "TABLES") {
    sql = fmt::format(
        "(SELECT {} AS TABLE_CATALOG, {} AS TABLE_SCHEMA, {} AS TABLE_NAME, "
        "CASE m.type WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE "
        "FROM sqlite_master m WHERE ({}) OR m.type = 'view')",
        literal(session_.database), schema_of, table_of, user_tables);
    cols = {{"TABLE_CATALOG", text()},
            {"TABLE_SCHEMA", text()},
            {"TABLE_NAME", text()},
            {"TABLE_TYPE", text(10)}};
  } else if (owner == "SYS" && table == "SCHEMAS") {
    sql = "(" + schemas + ")";
    cols = {{"name", text()}, {"schema_id", integer}};
  } else if (owner == "SYS" && table == "TABLES") {
    sql = fmt::format(
        "(SELECT {} AS name, m.rowid AS object_id, "
        "(SELECT s.schema_id FROM ({}) s WHERE s.name = {} COLLATE SQLSERVER_CI) AS schema_id, "
        "'U' AS type, 'USER_TABLE' AS type_desc FROM sqlite_master m WHERE {})",
        table_of, schemas, schema_of, user_tables);
    cols = {{"name", text()},
            {"object_id", integer},
            {"schema_id", integer},
            {"type", text(2)},
            {"type_desc", text(60)}};
  } else if (owner == "SYS" && table == "DATABASES") {
    sql =
        "(SELECT 'master' AS name, 1 AS database_id UNION ALL SELECT 'tempdb', 2 UNION ALL "
        "SELECT 'model', 3 UNION ALL SELECT 'msdb', 4";
    int id = 5;
    for (const auto& d : session_.databases)
      sql += fmt::format(" UNION ALL SELECT {}, {}", literal(d), id++);
    sql += ")";
    cols = {{"name", text()}, {"database_id", integer}};
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- queries

Query Parser::query(const Scope* parent) {
  if (accept("WITH")) {
    std::string sql = "WITH ";
    do {
      std::string cte = name();
      if (peek().is_symbol("(")) unsupported("liste de colonnes de CTE");
      expect("AS");
      expect_symbol("(");
      Query q = query(parent);
      expect_symbol(")");
      ctes_.emplace_back(cte, q.columns);
      sql += quote(cte) + " AS (" + q.sql + ")";
      if (peek().is_symbol(",")) sql += ", ";
    } while (accept_symbol(","));
    Query body = query(parent);
    body.sql = sql + " " + body.sql;
    return body;
  }
  Query q = select(parent);
  while (peek().is("UNION")) {
    ++pos_;
    bool all = accept("ALL");
    Query other = select(parent);
    if (other.columns.size() != q.columns.size())
      throw SqlServerError("42000", 205,
                           "All queries combined using a UNION, INTERSECT or EXCEPT operator must "
                           "have an equal number of expressions in their target lists.");
    for (size_t i = 0; i < q.columns.size(); ++i) {
      q.columns[i].type = combine_types(q.columns[i].type, other.columns[i].type);
      q.columns[i].collated = q.columns[i].collated && other.columns[i].collated;
    }
    q.sql += (all ? " UNION ALL " : " UNION ") + other.sql;
  }
  if (peek().is("EXCEPT") || peek().is("INTERSECT")) unsupported(upper(peek().text));
  return q;
}

std::string Parser::limit_count(const Expr& e, LimitClause clause) {
  // A literal, possibly negated and parenthesised, is refused when compiling, as SQL Server does.
  std::string digits;
  for (char c : e.sql)
    if (c != '(' && c != ')' && c != ' ') digits += c;
  size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
  if (is_integer(e.type) && digits.size() > sign &&
      digits.find_first_not_of("0123456789", sign) == std::string::npos) {
    if (!limit_allowed(clause, std::stoll(digits))) throw limit_error(clause);
    return digits;
  }
  return fmt::format("standin_limit({}, {})", e.sql, static_cast<int>(clause));
}

Query Parser::select(const Scope* parent) {
  expect("SELECT");
  Scope scope;
  scope.parent = parent;
  std::string head = "SELECT ";
  if (accept("DISTINCT")) head += "DISTINCT ";
  accept("ALL");
  std::string top;
  if (accept("TOP")) {
    Expr n;
    if (accept_symbol("(")) {
      n = expr(scope);
      expect_symbol(")");
    } else {
      n = primary(scope);
    }
    if (peek().is("PERCENT")) unsupported("TOP PERCENT");
    if (peek().is("WITH") && peek(1).is("TIES")) unsupported("TOP WITH TIES");
    top = limit_count(n, LimitClause::Top);
  }
  // Clause boundaries at this nesting level, so FROM and GROUP BY are known
  // before the select list is read.
  size_t list_start = pos_, from = 0, where = 0, group = 0, having = 0, order = 0, offset = 0,
         end = 0;
  int depth = 0;
  for (size_t i = pos_;; ++i) {
    const Token& t = t_[i];
    if (t.kind == TokenKind::End) {
      end = i;
      break;
    }
    if (t.is_symbol("(")) ++depth;
    if (t.is_symbol(")")) {
      if (depth == 0) {
        end = i;
        break;
      }
      --depth;
    }
    if (depth != 0) continue;
    if (t.is_symbol(";") || t.is("UNION") || t.is("EXCEPT") || t.is("INTERSECT") ||
        t.is("OPTION")) {
      end = i;
      break;
    }
    if (t.is("FROM") && !from) from = i;
    if (t.is("WHERE") && !where) where = i;
    if (t.is("GROUP") && t_[i + 1].is("BY")) group = i;
    if (t.is("HAVING")) having = i;
    if (t.is("ORDER") && t_[i + 1].is("BY")) order = i;
    if (t.is("OFFSET")) offset = i;
  }
  auto clause_end = [&](size_t start) {
    size_t e = end;
    for (size_t b : {from, where, group, having, order, offset})
      if (b > start && b < e) e = b;
    return e;
  };
  auto check_end = [&](size_t start) {
    if (pos_ != clause_end(start)) syntax();
  };
  std::string from_sql;
  if (from) {
    pos_ = from + 1;
    from_sql = from_clause(scope);
    check_end(from);
  }
  std::vector<std::string> group_sql;
  if (group) {
    pos_ = group + 2;
    do {
      Expr g = expr(scope);
      if (g.aggregate || g.subquery)
        throw SqlServerError("42000", 144,
                             "Cannot use an aggregate or a subquery in an expression used for the "
                             "group by list of a GROUP BY clause.");
      group_sql.push_back(collated(g));
      scope.group_sql.insert(g.sql);
      if (!g.column_key.empty()) scope.group_columns.insert(upper(g.column_key));
    } while (accept_symbol(","));
    check_end(group);
  }
  // Select list.
  pos_ = list_start;
  std::vector<std::string> items;
  std::vector<Expr> item_exprs;
  Query out;
  do {
    if (peek().is_symbol("*") ||
        ((peek().kind == TokenKind::Word || peek().kind == TokenKind::Quoted) &&
         peek(1).is_symbol(".") && peek(2).is_symbol("*"))) {
      std::string qualifier;
      if (!peek().is_symbol("*")) {
        qualifier = name();
        ++pos_;
      }
      ++pos_;
      bool any = false;
      for (const auto& src : scope.sources) {
        if (!qualifier.empty() && !iequals(src.alias, qualifier)) continue;
        any = true;
        for (const auto& c : src.columns) out.columns.push_back(c);
      }
      if (!any) {
        if (qualifier.empty())
          throw SqlServerError("42000", 263, "Must specify table to select from.");
        throw SqlServerError("42000", 4104,
                             "The multi-part identifier \"" + qualifier + "\" could not be bound.");
      }
      items.push_back(qualifier.empty() ? "*" : quote(qualifier) + ".*");
      continue;
    }
    std::string alias;
    if ((peek().kind == TokenKind::Word || peek().kind == TokenKind::Quoted) &&
        peek(1).is_symbol("=") && !reserved(peek())) {
      alias = name();
      ++pos_;
    }
    Expr e = expr(scope);
    if (accept("AS")) {
      alias = peek().kind == TokenKind::String ? next().text : name();
    } else if ((peek().kind == TokenKind::Quoted || peek().kind == TokenKind::String ||
                (peek().kind == TokenKind::Word && !reserved(peek())))) {
      alias = next().text;
    }
    std::string out_name = !alias.empty() ? alias : e.column_name;
    out.columns.push_back({out_name, e.type, e.collated});
    // The collation goes with the column into derived tables, DISTINCT and UNION.
    items.push_back(collated(e) + " AS " + quote(out_name));
    item_exprs.push_back(e);
  } while (accept_symbol(","));
  if (pos_ != (from ? from : clause_end(list_start))) syntax();

  std::string where_sql, having_sql, order_sql, limit_sql;
  if (where) {
    pos_ = where + 1;
    Expr w = expr(scope);
    if (w.aggregate)
      throw SqlServerError("42000", 147,
                           "An aggregate may not appear in the WHERE clause unless it is in a "
                           "subquery contained in a HAVING clause or a select list, and the column "
                           "being aggregated is an outer reference.");
    where_sql = " WHERE " + w.sql;
    check_end(where);
  }
  std::vector<Expr> checked = item_exprs;
  if (having) {
    pos_ = having + 1;
    Expr h = expr(scope);
    having_sql = " HAVING " + h.sql;
    checked.push_back(h);
    check_end(having);
  }
  if (order) {
    pos_ = order + 2;
    std::vector<std::string> keys;
    do {
      std::string key;
      bool done = false;
      // A lone select alias or ordinal may name an output column.
      bool alone = peek(1).is_symbol(",") || peek(1).is("ASC") || peek(1).is("DESC") ||
                   pos_ + 1 == clause_end(order);
      if ((peek().kind == TokenKind::Word || peek().kind == TokenKind::Quoted) && alone) {
        for (size_t i = 0; i < out.columns.size() && !done; ++i) {
          if (iequals(out.columns[i].name, peek().text) && i < items.size() &&
              items[i].find(" AS ") != std::string::npos) {
            ++pos_;
            key = quote(out.columns[i].name);
            if (is_text(out.columns[i].type)) key += " COLLATE SQLSERVER_CI";
            done = true;
          }
        }
      }
      if (!done) {
        Expr e = expr(scope);
        key = collated(e);
        checked.push_back(e);
      }
      if (accept("DESC")) {
        key += " DESC";
      } else {
        accept("ASC");
      }
      keys.push_back(key);
    } while (accept_symbol(","));
    order_sql = " ORDER BY ";
    for (size_t i = 0; i < keys.size(); ++i) order_sql += (i ? ", " : "") + keys[i];
    check_end(order);
  }
  if (offset) {
    if (!order) throw SqlServerError("42000", 102, "Incorrect syntax near 'OFFSET'.");
    if (!top.empty())
      throw SqlServerError("42000", 10741,
                           "A TOP can not be used in the same query or sub-query as a OFFSET.");
    pos_ = offset + 1;
    std::string skip = limit_count(expr(scope), LimitClause::Offset);
    if (!accept("ROWS")) expect("ROW");
    std::string count = "-1";
    if (accept("FETCH")) {
      if (!accept("NEXT")) expect("FIRST");
      count = limit_count(expr(scope), LimitClause::Fetch);
      if (!accept("ROWS")) expect("ROW");
      expect("ONLY");
    }
    limit_sql = " LIMIT " + count + " OFFSET " + skip;
    if (pos_ != end) syntax();
  } else if (!top.empty()) {
    limit_sql = " LIMIT " + top;
  }
  // Every column outside an aggregate must be grouped once the query aggregates.
  bool grouped =
      group || having ||
      std::any_of(item_exprs.begin(), item_exprs.end(), [](const Expr& e) { return e.aggregate; });
  if (grouped) {
    for (const auto& e : checked) {
      if (scope.group_sql.count(e.sql)) continue;
      for (const auto& key : e.bare) {
        if (scope.group_columns.count(upper(key))) continue;
        throw SqlServerError("42000", 8120,
                             "Column '" + key +
                                 "' is invalid in the select list because it is not contained in "
                                 "either an aggregate function or the GROUP BY clause.");
      }
    }
  }
  pos_ = end;
  out.sql = head;
  for (size_t i = 0; i < items.size(); ++i) out.sql += (i ? ", " : "") + items[i];
  if (from) out.sql += " FROM " + from_sql;
  out.sql += where_sql;
  if (group) {
    out.sql += " GROUP BY ";
    for (size_t i = 0; i < group_sql.size(); ++i) out.sql += (i ? ", " : "") + group_sql[i];
  }
  out.sql += having_sql + order_sql + limit_sql;
  return out;
}

std::string Parser::from_clause(Scope& scope) {
  std::string sql;
  source(scope, sql);
  while (true) {
    if (accept_symbol(",")) {
      sql += ", ";
      source(scope, sql);
      continue;
    }
    std::string join;
    if (peek().is("JOIN")) {
      join = " JOIN ";
    } else if (peek().is("INNER") && peek(1).is("JOIN")) {
      ++pos_;
      join = " JOIN ";
    } else if (peek().is("LEFT")) {
      ++pos_;
      accept("OUTER");
      join = " LEFT JOIN ";
    } else if (peek().is("CROSS") && peek(1).is("JOIN")) {
      ++pos_;
      join = " CROSS JOIN ";
    } else if (peek().is("RIGHT") || peek().is("FULL") ||
               ((peek().is("CROSS") || peek().is("OUTER")) && peek(1).is("APPLY"))) {
      unsupported(upper(peek().text) + " " + upper(peek(1).text));
    } else {
      break;
    }
    expect("JOIN");
    sql += join;
    source(scope, sql);
    if (join != " CROSS JOIN ") {
      expect("ON");
      sql += " ON " + expr(scope).sql;
    }
  }
  return sql;
}

void Parser::source(Scope& scope, std::string& sql) {
  Source src;
  if (accept_symbol("(")) {
    if (!peek().is("SELECT") && !peek().is("WITH")) unsupported("jointure entre parenthèses");
    Query q = query(&scope);
    expect_symbol(")");
    accept("AS");
    src.alias = src.display = name();
    src.columns = q.columns;
    sql += "(" + q.sql + ") AS " + quote(src.alias);
  } else {
    TableName n = table_name();
    skip_hints();
    std::string from_sql;
    auto cte = std::find_if(ctes_.begin(), ctes_.end(),
                            [&](const auto& c) { return iequals(c.first, n.table); });
    if (n.written == n.table && cte != ctes_.end()) {
      src.columns = cte->second;
      from_sql = quote(cte->first);
    } else if (!catalogue_view(n, from_sql, src.columns)) {
      src.columns = table_columns(n);
      from_sql = quote(storage(n));
    }
    src.alias = src.display = n.table;
    if (accept("AS") || (peek().kind == TokenKind::Word && !reserved(peek())) ||
        peek().kind == TokenKind::Quoted)
      src.alias = src.display = name();
    skip_hints();
    sql += from_sql + " AS " + quote(src.alias);
  }
  for (const auto& other : scope.sources)
    if (iequals(other.alias, src.alias))
      throw SqlServerError(
          "42000", 1011,
          "The correlation name '" + src.alias + "' is specified multiple times in a FROM clause.");
  scope.sources.push_back(std::move(src));
}

// ---------------------------------------------------------------- expressions

Expr Parser::disjunction(Scope& s) {
  Expr e = conjunction(s);
  while (accept("OR")) e = logical(std::move(e), conjunction(s), "OR");
  return e;
}

Expr Parser::conjunction(Scope& s) {
  Expr e = negation(s);
  while (accept("AND")) e = logical(std::move(e), negation(s), "AND");
  return e;
}

Expr Parser::negation(Scope& s) {
  if (accept("NOT")) {
    Expr e = negation(s);
    e.sql = "(NOT " + e.sql + ")";
    e.column_key.clear();
    e.column_name.clear();
    return e;
  }
  return predicate(s);
}

std::string Parser::date_arg(const Expr& e) {
  if (is_temporal(e.type)) return e.sql;
  return "standin_datetime(" + e.sql + ", 0)";
}

Expr Parser::compare(const Expr& a, const std::string& op, const Expr& b) {
  std::string left = a.sql, right = b.sql;
  auto convert = [](const Expr& side, const Expr& other) {
    // Text meeting a date is read with the login's DATEFORMAT.
    bool typed = is_temporal(side.type);
    const char* fn =
        other.type->type == SqlType::Date && !typed ? "standin_date" : "standin_datetime";
    return std::string(fn) + "(" + side.sql + ", " + (typed ? "1" : "0") + ")";
  };
  if (is_temporal(a.type) && !(b.type && b.type->type == a.type->type)) {
    if (!b.type || is_text(b.type) || is_temporal(b.type)) right = convert(b, a);
  } else if (is_temporal(b.type) && !(a.type && a.type->type == b.type->type)) {
    if (!a.type || is_text(a.type)) left = convert(a, b);
  } else if (is_text(a.type) || is_text(b.type)) {
    right = "(" + right + ") COLLATE SQLSERVER_CI";
  }
  Expr e;
  e.sql = "(" + left + " " + op + " " + right + ")";
  absorb(e, a);
  absorb(e, b);
  e.type = simple(SqlType::Bit);
  return e;
}

Expr Parser::predicate(Scope& s) {
  if (accept("EXISTS")) {
    expect_symbol("(");
    Query q = query(&s);
    expect_symbol(")");
    Expr e;
    e.sql = "EXISTS (" + q.sql + ")";
    e.type = simple(SqlType::Bit);
    e.subquery = true;
    return e;
  }
  Expr a = additive(s);
  static const std::set<std::string> ops = {"=", "<>", "!=", "<", ">", "<=", ">="};
  if (peek().kind == TokenKind::Symbol && ops.count(peek().text)) {
    std::string op = next().text;
    if (peek().is("ALL") || peek().is("ANY") || peek().is("SOME")) unsupported(upper(peek().text));
    Expr b = additive(s);
    return compare(a, op, b);
  }
  bool negated = false;
  if (peek().is("NOT") && (peek(1).is("LIKE") || peek(1).is("IN") || peek(1).is("BETWEEN"))) {
    ++pos_;
    negated = true;
  }
  Expr e;
  absorb(e, a);
  e.type = simple(SqlType::Bit);
  std::string no = negated ? "NOT " : "";
  if (accept("LIKE")) {
    Expr p = additive(s);
    absorb(e, p);
    std::string esc;
    if (accept("ESCAPE")) esc = ", " + additive(s).sql;
    e.sql = "(" + no + "standin_like(" + a.sql + ", " + p.sql + esc + "))";
  } else if (accept("IN")) {
    expect_symbol("(");
    std::string list;
    if (peek().is("SELECT") || peek().is("WITH")) {
      list = query(&s).sql;
      e.subquery = true;
    } else {
      do {
        Expr v = additive(s);
        absorb(e, v);
        list += (list.empty() ? "" : ", ") +
                (is_temporal(a.type) && !is_temporal(v.type)
                     ? compare(a, "=", v).sql.substr(a.sql.size() + 4, std::string::npos)
                     : v.sql);
      } while (accept_symbol(","));
      if (is_temporal(a.type)) unsupported("IN sur une date");
    }
    expect_symbol(")");
    std::string left = is_text(a.type) ? a.sql + " COLLATE SQLSERVER_CI" : a.sql;
    e.sql = "(" + left + " " + no + "IN (" + list + "))";
  } else if (accept("BETWEEN")) {
    Expr lo = additive(s);
    expect("AND");
    Expr hi = additive(s);
    Expr l = compare(a, ">=", lo), h = compare(a, "<=", hi);
    absorb(e, lo);
    absorb(e, hi);
    e.sql = "(" + no + "(" + l.sql + " AND " + h.sql + "))";
  } else if (accept("IS")) {
    bool not_null = accept("NOT");
    expect("NULL");
    e.sql = "(" + a.sql + (not_null ? " IS NOT NULL)" : " IS NULL)");
  } else {
    if (negated) syntax();
    return a;
  }
  return e;
}

Expr Parser::additive(Scope& s) {
  Expr e = multiplicative(s);
  while (peek().is_symbol("+") || peek().is_symbol("-")) {
    char op = next().text[0];
    Expr r = multiplicative(s);
    if (is_text(e.type) || is_text(r.type) || e.text_literal || r.text_literal)
      unsupported("+ entre textes (utiliser CONCAT)");
    if (is_temporal(e.type) || is_temporal(r.type))
      unsupported("+/- sur une date (utiliser DATEADD)");
    Expr out;
    out.sql = "(" + e.sql + " " + op + " " + r.sql + ")";
    out.type = arithmetic_type(op, e.type, r.type);
    absorb(out, e);
    absorb(out, r);
    finish(s, out);
    e = out;
  }
  return e;
}

Expr Parser::multiplicative(Scope& s) {
  Expr e = unary(s);
  while (peek().is_symbol("*") || peek().is_symbol("/") || peek().is_symbol("%")) {
    char op = next().text[0];
    Expr r = unary(s);
    if (is_text(e.type) || is_text(r.type))
      unsupported(std::string("opérateur ") + op + " sur du texte");
    Expr out;
    if (op == '*') {
      out.sql = "(" + e.sql + " * " + r.sql + ")";
    } else if (op == '%') {
      out.sql = "standin_mod(" + e.sql + ", " + r.sql + ")";
    } else {
      // SQL Server divides integers as integers and refuses a zero divisor.
      const char* fn = is_integer(e.type) && is_integer(r.type) ? "standin_idiv"
                       : (e.type && !is_integer(e.type)) || (r.type && !is_integer(r.type))
                           ? "standin_div"
                           : "standin_adiv";
      out.sql = std::string(fn) + "(" + e.sql + ", " + r.sql + ")";
    }
    out.type = arithmetic_type(op, e.type, r.type);
    absorb(out, e);
    absorb(out, r);
    finish(s, out);
    e = out;
  }
  return e;
}

Expr Parser::unary(Scope& s) {
  if (accept_symbol("-")) {
    Expr e = unary(s);
    e.sql = "(-" + e.sql + ")";
    e.column_key.clear();
    e.column_name.clear();
    if (e.type && e.type->type == SqlType::Bit) e.type = simple(SqlType::Integer);
    return e;
  }
  if (accept_symbol("+")) return unary(s);
  return primary(s);
}

std::optional<TypeInfo> Parser::type_name(bool& had_length) {
  std::string declared = upper(name());
  had_length = false;
  if (accept_symbol("(")) {
    had_length = true;
    declared += "(";
    do {
      const Token& t = next();
      if (t.kind != TokenKind::Number && !t.is("MAX")) syntax();
      declared += t.text;
      if (peek().is_symbol(",")) declared += ",";
    } while (accept_symbol(","));
    expect_symbol(")");
    declared += ")";
  }
  auto type = parse_declared_type(declared);
  if (!type) unsupported("type " + declared);
  return type;
}

Expr Parser::cast(Scope& s, const Expr& v, std::optional<TypeInfo> target, bool had_length,
                  int style) {
  Expr e;
  absorb(e, v);
  e.type = target;
  std::string typed = is_temporal(v.type) ? "1" : "0";
  switch (target->type) {
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::SmallInt:
      e.sql = "standin_to_int(" + v.sql + ")";
      break;
    case SqlType::Bit:
      e.sql = "(standin_to_number(" + v.sql + ", -1) <> 0)";
      break;
    case SqlType::Float:
      e.sql = "standin_to_number(" + v.sql + ", -1)";
      break;
    case SqlType::Decimal:
      e.sql = fmt::format("standin_to_number({}, {})", v.sql, target->scale);
      break;
    case SqlType::Date:
      e.sql = "standin_date(" + v.sql + ", " + typed + ")";
      break;
    case SqlType::DateTime:
      e.sql = "standin_datetime(" + v.sql + ", " + typed + ")";
      break;
    case SqlType::Text: {
      if (!had_length) e.type->length = 30;
      int kind = v.type && v.type->type == SqlType::DateTime ? 1
                 : v.type && v.type->type == SqlType::Date   ? 2
                                                             : 0;
      int scale = v.type && v.type->type == SqlType::Decimal ? v.type->scale : -1;
      e.sql = fmt::format("standin_text({}, {}, {}, {}, {})", v.sql, style, e.type->length, scale,
                          kind);
      break;
    }
  }
  finish(s, e);
  return e;
}

Expr Parser::primary(Scope& s) {
  const Token& t = peek();
  Expr e;
  switch (t.kind) {
    case TokenKind::Number: {
      ++pos_;
      e.sql = t.text;
      if (t.text.find_first_of("eE") != std::string::npos) {
        e.type = simple(SqlType::Float);
      } else if (size_t dot = t.text.find('.'); dot != std::string::npos) {
        int scale = static_cast<int>(t.text.size() - dot - 1);
        std::string digits = t.text.substr(0, dot) + t.text.substr(dot + 1);
        size_t first = digits.find_first_not_of('0');
        int precision = first == std::string::npos ? 1 : static_cast<int>(digits.size() - first);
        e.type = decimal_type(std::max(precision, scale), scale);
        if (e.type->precision == 0) e.type->precision = 1;
      } else {
        e.type = t.text.size() > 9 && std::stoll(t.text.substr(0, 18)) > 2147483647
                     ? decimal_type(static_cast<int>(t.text.size()), 0)
                     : simple(SqlType::Integer);
      }
      return e;
    }
    case TokenKind::String:
      ++pos_;
      e.sql = literal(t.text);
      e.type = simple(SqlType::Text, static_cast<int>(std::max<size_t>(t.text.size(), 1)));
      e.text_literal = true;
      return e;
    case TokenKind::Parameter:
      ++pos_;
      e.sql = parameter(t);
      return e;
    case TokenKind::Symbol:
      if (t.is_symbol("(")) {
        ++pos_;
        if (peek().is("SELECT") || peek().is("WITH")) {
          Query q = query(&s);
          expect_symbol(")");
          if (q.columns.size() != 1)
            throw SqlServerError("42000", 116,
                                 "Only one expression can be specified in the select list when the "
                                 "subquery is not introduced with EXISTS.");
          e.sql = "(" + q.sql + ")";
          e.type = q.columns[0].type;
          e.subquery = true;
          return e;
        }
        Expr inner = expr(s);
        expect_symbol(")");
        inner.sql = "(" + inner.sql + ")";
        return inner;
      }
      syntax();
    case TokenKind::Quoted:
      return column_ref(s);
    case TokenKind::Word:
      break;
    case TokenKind::End:
      syntax();
  }
  if (t.is("NULL")) {
    ++pos_;
    e.sql = "NULL";
    return e;
  }
  if (auto value = session_value(t_, pos_, session_)) {
    pos_ += value->tokens;
    e.sql = literal(value->text);
    e.type = simple(SqlType::Text, 128);
    return e;
  }
  if (t.is("CASE")) {
    ++pos_;
    e.sql = "CASE";
    if (!peek().is("WHEN")) {
      Expr base = expr(s);
      absorb(e, base);
      e.sql += " " + collated(base);
    }
    bool first = true;
    while (accept("WHEN")) {
      Expr w = expr(s);
      expect("THEN");
      Expr r = expr(s);
      absorb(e, w);
      absorb(e, r);
      e.type = first ? r.type : combine_types(e.type, r.type);
      first = false;
      e.sql += " WHEN " + w.sql + " THEN " + r.sql;
    }
    if (first) syntax();
    if (accept("ELSE")) {
      Expr r = expr(s);
      absorb(e, r);
      e.type = combine_types(e.type, r.type);
      e.sql += " ELSE " + r.sql;
    }
    expect("END");
    e.sql += " END";
    finish(s, e);
    return e;
  }
  if (t.is("CAST")) {
    ++pos_;
    expect_symbol("(");
    Expr v = expr(s);
    expect("AS");
    bool had_length;
    auto type = type_name(had_length);
    expect_symbol(")");
    return cast(s, v, type, had_length, -1);
  }
  if (t.is("CONVERT") || t.is("TRY_CAST") || t.is("TRY_CONVERT")) {
    if (!t.is("CONVERT")) unsupported(upper(t.text));
    ++pos_;
    expect_symbol("(");
    bool had_length;
    auto type = type_name(had_length);
    expect_symbol(",");
    Expr v = expr(s);
    int style = -1;
    if (accept_symbol(",")) {
      const Token& st = next();
      if (st.kind != TokenKind::Number) unsupported("style CONVERT non littéral");
      style = std::stoi(st.text);
      static const std::set<int> styles = {0, 20, 21, 23, 103, 120, 121};
      if (!styles.count(style)) unsupported("style CONVERT " + st.text);
    }
    expect_symbol(")");
    return cast(s, v, type, had_length, style);
  }
  if (t.is("CURRENT_TIMESTAMP")) {
    ++pos_;
    e.sql = "standin_getdate()";
    e.type = simple(SqlType::DateTime);
    return e;
  }
  static const std::set<std::string> procedural = {"DECLARE", "IF",  "BEGIN", "WHILE", "EXEC",
                                                   "EXECUTE", "SET", "PRINT", "GOTO",  "RETURN"};
  if (procedural.count(upper(t.text))) unsupported(upper(t.text));
  if (peek(1).is_symbol("(")) {
    std::string fn = upper(t.text);
    pos_ += 2;
    return function(s, fn);
  }
  return column_ref(s);
}

Expr Parser::column_ref(Scope& s) {
  auto parts = dotted_name();
  std::string column = parts.back();
  std::string qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : "";
  for (const Scope* scope = &s; scope; scope = scope->parent) {
    const Source* found = nullptr;
    const Column* col = nullptr;
    bool qualifier_known = false;
    for (const auto& src : scope->sources) {
      if (!qualifier.empty() && !iequals(src.alias, qualifier)) continue;
      qualifier_known = true;
      for (const auto& c : src.columns) {
        if (!iequals(c.name, column)) continue;
        if (found) throw SqlServerError("42000", 209, "Ambiguous column name '" + column + "'.");
        found = &src;
        col = &c;
      }
    }
    if (!found) {
      if (qualifier_known) break;
      continue;
    }
    Expr e;
    e.sql = quote(found->alias) + "." + quote(col->name);
    e.type = col->type;
    e.column_name = col->name;
    e.column_key = found->display + "." + col->name;
    e.collated = col->collated;
    if (scope == &s) e.bare.push_back(e.column_key);
    return e;
  }
  if (!qualifier.empty()) {
    bool known = false;
    for (const Scope* scope = &s; scope; scope = scope->parent)
      for (const auto& src : scope->sources) known = known || iequals(src.alias, qualifier);
    if (!known) {
      std::string written;
      for (size_t i = 0; i < parts.size(); ++i) written += (i ? "." : "") + parts[i];
      throw SqlServerError("42000", 4104,
                           "The multi-part identifier \"" + written + "\" could not be bound.");
    }
  }
  throw SqlServerError("42S22", 207, "Invalid column name '" + column + "'.");
}

std::string Parser::window(Scope& s, Expr& e) {
  expect_symbol("(");
  std::string sql = " OVER (";
  if (accept("PARTITION")) {
    expect("BY");
    sql += "PARTITION BY ";
    bool first = true;
    do {
      Expr p = expr(s);
      absorb(e, p);
      sql += (first ? "" : ", ") + collated(p);
      first = false;
    } while (accept_symbol(","));
  }
  if (accept("ORDER")) {
    expect("BY");
    sql += " ORDER BY ";
    bool first = true;
    do {
      Expr o = expr(s);
      absorb(e, o);
      sql += (first ? "" : ", ") + collated(o);
      if (accept("DESC")) {
        sql += " DESC";
      } else {
        accept("ASC");
      }
      first = false;
    } while (accept_symbol(","));
  }
  if (peek().is("ROWS") || peek().is("RANGE")) {
    // Frame clauses read the same in SQLite.
    while (!peek().is_symbol(")") && peek().kind != TokenKind::End) sql += " " + upper(next().text);
  }
  expect_symbol(")");
  return sql + ")";
}

Expr Parser::function(Scope& s, const std::string& fn) {
  Expr e;
  std::vector<Expr> args;
  auto read_args = [&] {
    if (accept_symbol(")")) return;
    do {
      args.push_back(expr(s));
    } while (accept_symbol(","));
    expect_symbol(")");
  };
  auto argc = [&](size_t lo, size_t hi) {
    if (args.size() < lo || args.size() > hi)
      throw SqlServerError(
          "42000", 174, "The " + fn + " function requires " + std::to_string(lo) + " argument(s).");
  };
  auto join = [&](size_t from = 0) {
    std::string out;
    for (size_t i = from; i < args.size(); ++i) out += (i > from ? ", " : "") + args[i].sql;
    return out;
  };
  auto absorb_all = [&] {
    for (const auto& a : args) absorb(e, a);
  };
  static const std::set<std::string> aggregates = {"COUNT", "COUNT_BIG", "SUM",
                                                   "AVG",   "MIN",       "MAX"};
  static const std::set<std::string> ranking = {"ROW_NUMBER", "RANK", "DENSE_RANK"};
  if (aggregates.count(fn)) {
    std::string distinct;
    if (accept("DISTINCT")) distinct = "DISTINCT ";
    accept("ALL");
    Expr a;
    if (accept_symbol("*")) {
      if (fn != "COUNT" && fn != "COUNT_BIG") syntax();
      a.sql = "*";
    } else {
      a = expr(s);
    }
    expect_symbol(")");
    if (a.aggregate || a.subquery)
      throw SqlServerError("42000", 130,
                           "Cannot perform an aggregate function on an expression containing an "
                           "aggregate or a subquery.");
    std::string base = fn == "COUNT_BIG"      ? "count"
                       : fn == "AVG"          ? "avg"
                       : upper(fn) == "COUNT" ? "count"
                       : fn == "SUM"          ? "sum"
                       : fn == "MIN"          ? "min"
                                              : "max";
    // MIN, MAX and DISTINCT compare the values.
    std::string arg = fn == "MIN" || fn == "MAX" || !distinct.empty() ? collated(a) : a.sql;
    e.sql = base + "(" + distinct + arg + ")";
    if (fn == "COUNT") e.type = simple(SqlType::Integer);
    if (fn == "COUNT_BIG") e.type = simple(SqlType::BigInt);
    if (fn == "SUM") e.type = sum_type(a.type);
    if (fn == "MIN" || fn == "MAX") e.type = a.type;
    if (fn == "AVG") {
      e.type = avg_type(a.type);
      if (is_integer(a.type)) e.sql = "CAST(" + e.sql + " AS INTEGER)";  // integer AVG truncates
    }
    if (peek().is("OVER")) {
      ++pos_;
      absorb(e, a);
      std::string over = window(s, e);
      if (fn == "AVG" && is_integer(a.type)) {
        e.sql = "CAST(avg(" + distinct + arg + ")" + over + " AS INTEGER)";
      } else {
        e.sql += over;
      }
      return e;
    }
    e.aggregate = true;
    return e;
  }
  if (ranking.count(fn)) {
    expect_symbol(")");
    if (!accept("OVER"))
      throw SqlServerError("42000", 10753, "The function '" + fn + "' must have an OVER clause.");
    e.type = simple(SqlType::BigInt);
    e.sql = (fn == "ROW_NUMBER" ? "row_number()"
             : fn == "RANK"     ? "rank()"
                                : "dense_rank()") +
            window(s, e);
    return e;
  }
  // Date functions take the date part as a bare word.
  static const std::set<std::string> with_part = {"DATEADD", "DATEDIFF", "DATEPART", "DATENAME"};
  if (with_part.count(fn)) {
    const Token& part = next();
    if (part.kind != TokenKind::Word) syntax();
    std::string part_sql = literal(part.text);
    expect_symbol(",");
    read_args();
    absorb_all();
    if (fn == "DATEADD") {
      argc(2, 2);
      e.sql = "standin_dateadd(" + part_sql + ", " + args[0].sql + ", " + date_arg(args[1]) + ")";
      e.type = is_temporal(args[1].type) ? args[1].type : MaybeType(simple(SqlType::DateTime));
    } else if (fn == "DATEDIFF") {
      argc(2, 2);
      e.sql = "standin_datediff(" + part_sql + ", " + date_arg(args[0]) + ", " + date_arg(args[1]) +
              ")";
      e.type = simple(SqlType::Integer);
    } else {
      argc(1, 1);
      e.sql = std::string(fn == "DATEPART" ? "standin_datepart(" : "standin_datename(") + part_sql +
              ", " + date_arg(args[0]) + ")";
      e.type = fn == "DATEPART" ? simple(SqlType::Integer) : simple(SqlType::Text, 30);
    }
    finish(s, e);
    return e;
  }
  read_args();
  absorb_all();
  auto text_type = [&](size_t i) {
    return is_text(args[i].type) ? args[i].type : MaybeType(simple(SqlType::Text, 0));
  };
  if (fn == "ISNULL") {
    argc(2, 2);
    std::string fallback = is_temporal(args[0].type) && !is_temporal(args[1].type)
                               ? compare(args[0], "=", args[1]).sql
                               : "";
    std::string second = args[1].sql;
    if (is_temporal(args[0].type) && args[1].type && is_text(args[1].type))
      second =
          std::string(args[0].type->type == SqlType::Date ? "standin_date(" : "standin_datetime(") +
          args[1].sql + ", 0)";
    e.sql = "coalesce(" + args[0].sql + ", " + second + ")";
    e.type = args[0].type ? args[0].type : args[1].type;
  } else if (fn == "COALESCE") {
    if (args.size() < 2)
      throw SqlServerError("42000", 189,
                           "The coalesce function requires 2 to 2147483647 arguments.");
    e.sql = "coalesce(" + join() + ")";
    for (const auto& a : args) e.type = combine_types(e.type, a.type);
  } else if (fn == "NULLIF") {
    argc(2, 2);
    e.sql = "nullif(" + collated(args[0]) + ", " + args[1].sql + ")";
    e.type = args[0].type;
  } else if (fn == "ABS") {
    argc(1, 1);
    e.sql = "abs(" + args[0].sql + ")";
    e.type = args[0].type;
  } else if (fn == "ROUND") {
    argc(2, 3);
    e.sql = "standin_round(" + join() + ")";
    e.type = args[0].type;
  } else if (fn == "FLOOR" || fn == "CEILING") {
    argc(1, 1);
    e.sql = (fn == "FLOOR" ? "standin_floor(" : "standin_ceiling(") + args[0].sql + ")";
    e.type = args[0].type;
    if (e.type && e.type->type == SqlType::Decimal) e.type = decimal_type(e.type->precision, 0);
  } else if (fn == "LEN") {
    argc(1, 1);
    e.sql = "standin_len(" + args[0].sql + ")";
    e.type = simple(SqlType::Integer);
  } else if (fn == "CHARINDEX") {
    argc(2, 3);
    e.sql = "standin_charindex(" + join() + ")";
    e.type = simple(SqlType::Integer);
  } else if (fn == "LEFT" || fn == "RIGHT") {
    argc(2, 2);
    e.sql = "standin_" + std::string(fn == "LEFT" ? "left(" : "right(") + join() + ")";
    e.type = text_type(0);
  } else if (fn == "SUBSTRING") {
    argc(3, 3);
    e.sql = "standin_substring(" + join() + ")";
    e.type = text_type(0);
  } else if (fn == "UPPER" || fn == "LOWER") {
    argc(1, 1);
    e.sql = (fn == "UPPER" ? "standin_upper(" : "standin_lower(") + args[0].sql + ")";
    e.type = text_type(0);
  } else if (fn == "LTRIM" || fn == "RTRIM" || fn == "TRIM") {
    argc(1, 1);
    e.sql = (fn == "LTRIM"   ? "ltrim("
             : fn == "RTRIM" ? "rtrim("
                             : "trim(") +
            args[0].sql + ", ' ')";
    e.type = text_type(0);
  } else if (fn == "REPLACE") {
    argc(3, 3);
    e.sql = "standin_replace(" + join() + ")";
    e.type = text_type(0);
  } else if (fn == "CONCAT") {
    if (args.size() < 2)
      throw SqlServerError("42000", 189, "The concat function requires 2 to 254 arguments.");
    std::string parts;
    for (size_t i = 0; i < args.size(); ++i) {
      const Expr& a = args[i];
      std::string part = a.sql;
      if (a.type && a.type->type == SqlType::Decimal)
        part = fmt::format("standin_text({}, -1, 0, {}, 0)", a.sql, a.type->scale);
      if (is_temporal(a.type))
        part = fmt::format("standin_text({}, 0, 0, -1, {})", a.sql,
                           a.type->type == SqlType::DateTime ? 1 : 2);
      parts += (i ? ", " : "") + part;
    }
    e.sql = "standin_concat(" + parts + ")";
    e.type = simple(SqlType::Text, 0);
  } else if (fn == "GETDATE" || fn == "SYSDATETIME") {
    argc(0, 0);
    e.sql = "standin_getdate()";
    e.type = simple(SqlType::DateTime);
  } else if (fn == "YEAR" || fn == "MONTH" || fn == "DAY") {
    argc(1, 1);
    e.sql = "standin_datepart(" + literal(fn) + ", " + date_arg(args[0]) + ")";
    e.type = simple(SqlType::Integer);
  } else if (fn == "EOMONTH") {
    argc(1, 2);
    e.sql =
        "standin_eomonth(" + date_arg(args[0]) + (args.size() > 1 ? ", " + args[1].sql : "") + ")";
    e.type = simple(SqlType::Date);
  } else if (fn == "DATEFROMPARTS") {
    argc(3, 3);
    e.sql = "standin_datefromparts(" + join() + ")";
    e.type = simple(SqlType::Date);
  } else {
    unsupported("fonction " + fn);
  }
  finish(s, e);
  return e;
}

// ---------------------------------------------------------------- other statements

std::string Parser::value_for(const Expr& e, const MaybeType& target) const {
  if (!is_temporal(target) || (e.type && e.type->type == target->type)) return e.sql;
  if (e.sql == "NULL") return e.sql;
  const char* fn = target->type == SqlType::Date ? "standin_date(" : "standin_datetime(";
  return fn + e.sql + (is_temporal(e.type) ? ", 1)" : ", 0)");
}

// A rowid alias gives SQL Server's ever-growing identity values. A named
// primary key keeps its name, which the duplicate-key message reports.
std::string identity_definition(const std::string& column, const std::string& key_name) {
  return quote(column) + " INTEGER " +
         (key_name.empty() ? "" : "CONSTRAINT " + quote(key_name) + " ") +
         "PRIMARY KEY AUTOINCREMENT NOT NULL";
}

std::string Parser::column_definition(const std::string& table, Identity& identity) {
  std::string column = name();
  std::string declared = upper(name());
  if (accept_symbol("(")) {
    declared += "(";
    do {
      // SQLite type names take numbers only: MAX is kept as -1, as SQL Server reports it.
      declared += peek().is("MAX") ? (next(), "-1") : next().text;
      if (peek().is_symbol(",")) declared += ",";
    } while (accept_symbol(","));
    expect_symbol(")");
    declared += ")";
  }
  auto type = parse_declared_type(declared);
  if (!type) unsupported("type " + declared);
  std::string constraints, constraint_name, key_name;
  bool is_identity = false;
  // SQLite takes "CONSTRAINT name" before a column constraint too.
  auto named = [&] {
    std::string prefix = constraint_name.empty() ? "" : " CONSTRAINT " + quote(constraint_name);
    constraint_name.clear();
    return prefix;
  };
  while (true) {
    if (accept("IDENTITY")) {
      if (peek().is_symbol("(")) skip_parenthesised();
      is_identity = true;
    } else if (accept("NOT")) {
      expect("NULL");
      constraints += " NOT NULL";
    } else if (accept("NULL")) {
    } else if (accept("CONSTRAINT")) {
      constraint_name = name();
    } else if (accept("DEFAULT")) {
      Scope none;
      Expr d = primary(none);
      constraints += named() + " DEFAULT (" + value_for(d, type) + ")";
    } else if (accept("PRIMARY")) {
      expect("KEY");
      accept("CLUSTERED");
      accept("NONCLUSTERED");
      key_name = constraint_name;
      constraints += named() + " PRIMARY KEY";
    } else if (accept("UNIQUE")) {
      constraints += named() + " UNIQUE";
    } else if (accept("COLLATE")) {
      name();
    } else {
      break;
    }
  }
  if (is_identity) {
    if (identity.present)
      throw SqlServerError("42000", 2744,
                           "Multiple identity columns specified for table '" + table +
                               "'. Only one identity column per table is allowed.");
    identity.present = true;
    identity.column = column;
    return identity_definition(column, key_name);
  }
  constraints += integer_range_check(column, declared);
  std::string out = quote(column) + " " + declared;
  if (type->type == SqlType::Text && !type->binary) out += " COLLATE SQLSERVER_CI";
  if (is_row_version(declared)) out += " NOT NULL DEFAULT (standin_rowversion())";
  return out + constraints;
}

Translation Parser::create_table() {
  TableName n = table_name();
  if (!catalog_.columns(n.schema, n.table).empty())
    throw SqlServerError("42S01", 2714,
                         "There is already an object named '" + n.table + "' in the database.");
  expect_symbol("(");
  std::vector<std::string> items;
  Identity identity;
  struct Key {
    std::string name, kind;
    std::vector<std::string> columns;
  };
  std::vector<Key> keys;
  do {
    Key key;
    if (accept("CONSTRAINT")) key.name = name();
    if (peek().is("PRIMARY") || peek().is("UNIQUE")) {
      key.kind = accept("PRIMARY") ? (expect("KEY"), "PRIMARY KEY") : (next(), "UNIQUE");
      accept("CLUSTERED");
      accept("NONCLUSTERED");
      expect_symbol("(");
      do {
        key.columns.push_back(name());
        if (!accept("ASC")) accept("DESC");
      } while (accept_symbol(","));
      expect_symbol(")");
      if (peek().is("WITH")) {
        ++pos_;
        skip_parenthesised();
      }
      if (accept("ON")) name();
      keys.push_back(key);
    } else if (peek().is("FOREIGN") || peek().is("CHECK")) {
      unsupported("contrainte " + upper(peek().text));
    } else {
      if (!key.name.empty()) syntax();
      bool had_identity = identity.present;
      items.push_back(column_definition(n.table, identity));
      if (identity.present && !had_identity) identity.item = items.size() - 1;
    }
  } while (accept_symbol(","));
  expect_symbol(")");
  for (const auto& k : keys) {
    if (identity.present && k.kind == "PRIMARY KEY" && k.columns.size() == 1 &&
        iequals(k.columns[0], identity.column)) {
      items[identity.item] = identity_definition(identity.column, k.name);
      continue;
    }
    std::string cols;
    for (const auto& c : k.columns) cols += (cols.empty() ? "" : ", ") + quote(c);
    // The table has its rowid key already: another primary key is kept as unique,
    // marked so the duplicate-key message still calls it a primary key.
    bool demoted = identity.present && k.kind == "PRIMARY KEY";
    items.push_back((k.name.empty() ? "" : "CONSTRAINT " + quote(k.name) + " ") +
                    (demoted ? "UNIQUE" : k.kind) + " (" + cols + ")" +
                    (demoted ? " " + std::string(kDemotedPrimaryKeyMark) : ""));
  }
  if (accept("ON")) name();
  if (accept("TEXTIMAGE_ON")) name();
  Translation tr;
  tr.kind = StatementKind::CreateTable;
  tr.sql = "CREATE TABLE " + quote(storage(n)) + " (";
  for (size_t i = 0; i < items.size(); ++i) tr.sql += (i ? ", " : "") + items[i];
  tr.sql += ")";
  return tr;
}

Translation Parser::create_index(bool unique) {
  accept("CLUSTERED");
  accept("NONCLUSTERED");
  expect("INDEX");
  std::string index = name();
  expect("ON");
  TableName n = table_name();
  table_columns(n);
  expect_symbol("(");
  std::string cols;
  do {
    cols += (cols.empty() ? "" : ", ") + quote(name());
    if (accept("DESC")) {
      cols += " DESC";
    } else {
      accept("ASC");
    }
  } while (accept_symbol(","));
  expect_symbol(")");
  if (accept("INCLUDE")) skip_parenthesised();
  if (accept("WITH")) skip_parenthesised();
  if (accept("ON")) name();
  Translation tr;
  tr.kind = StatementKind::CreateIndex;
  tr.sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + quote(index) + " ON " +
           quote(storage(n)) + " (" + cols + ")";
  return tr;
}

Translation Parser::create() {
  if (accept("TABLE")) return create_table();
  if (accept("UNIQUE")) return create_index(true);
  if (peek().is("INDEX") || peek().is("CLUSTERED") || peek().is("NONCLUSTERED"))
    return create_index(false);
  Translation tr;
  if (accept("SCHEMA")) {
    std::string schema = name();
    if (accept("AUTHORIZATION")) name();
    if (catalog_.schema_exists(schema))
      throw SqlServerError("42S01", 2714,
                           "There is already an object named '" + schema + "' in the database.");
    tr.kind = StatementKind::CreateSchema;
    tr.sql =
        "CREATE TABLE IF NOT EXISTS standin_schemas (name TEXT PRIMARY KEY COLLATE SQLSERVER_CI); "
        "INSERT INTO standin_schemas (name) VALUES (" +
        literal(schema) + ")";
    return tr;
  }
  if (accept("DATABASE")) {
    tr.kind = StatementKind::CreateDatabase;
    tr.database_name = name();
    // File clauses (ON PRIMARY (...) LOG ON (...)) have no meaning for SQLite files.
    while (peek().kind != TokenKind::End && !peek().is_symbol(";")) {
      if (peek().is_symbol("(")) {
        skip_parenthesised();
      } else {
        ++pos_;
      }
    }
    return tr;
  }
  unsupported("CREATE " + upper(peek().text));
}

Translation Parser::insert() {
  accept("INTO");
  TableName n = table_name();
  skip_hints();
  std::vector<Column> all = table_columns(n);
  std::vector<Column> targets;
  auto identity = catalog_.identity_column(n.schema, n.table);
  bool listed = peek().is_symbol("(");
  bool explicit_identity = false;
  if (accept_symbol("(")) {
    do {
      std::string c = name();
      auto it =
          std::find_if(all.begin(), all.end(), [&](const Column& x) { return iequals(x.name, c); });
      if (it == all.end()) throw SqlServerError("42S22", 207, "Invalid column name '" + c + "'.");
      explicit_identity = explicit_identity || (identity && iequals(it->name, *identity));
      targets.push_back(*it);
    } while (accept_symbol(","));
    expect_symbol(")");
  } else {
    // Without a list SQL Server fills every column but the identity, in declaration order.
    for (const auto& c : all)
      if (!identity || !iequals(c.name, *identity)) targets.push_back(c);
  }
  // SQL Server's errors for a count of values that does not match the targets.
  auto mismatch = [&](bool values_clause, size_t given) -> SqlServerError {
    if (!listed)
      return SqlServerError("21S01", 213,
                            "Column name or number of supplied values does not match table "
                            "definition.");
    bool more = given > targets.size();
    if (values_clause)
      return SqlServerError(
          "21S01", more ? 110 : 109,
          std::string(more ? "There are fewer columns in the INSERT statement than values"
                           : "There are more columns in the INSERT statement than values") +
              " specified in the VALUES clause. The number of values in the VALUES clause must "
              "match the number of columns specified in the INSERT statement.");
    return SqlServerError("21S01", more ? 121 : 120,
                          std::string("The select list for the INSERT statement contains ") +
                              (more ? "more" : "fewer") +
                              " items than the insert list. The number of SELECT values must "
                              "match the number of INSERT columns.");
  };
  if (peek().is("OUTPUT")) unsupported("OUTPUT");
  std::string cols;
  for (const auto& c : targets) cols += (cols.empty() ? "" : ", ") + quote(c.name);
  Translation tr;
  tr.kind = StatementKind::Insert;
  tr.sql = "INSERT INTO " + quote(storage(n)) + " (" + cols + ") ";
  if (accept("VALUES")) {
    tr.sql += "VALUES ";
    bool first_row = true;
    do {
      expect_symbol("(");
      Scope none;
      std::vector<Expr> values;
      do {
        values.push_back(expr(none));
      } while (accept_symbol(","));
      expect_symbol(")");
      if (values.size() != targets.size()) throw mismatch(true, values.size());
      std::string row;
      for (size_t i = 0; i < targets.size(); ++i)
        row += (i ? ", " : "") + value_for(values[i], targets[i].type);
      tr.sql += (first_row ? "(" : ", (") + row + ")";
      first_row = false;
    } while (accept_symbol(","));
  } else if (peek().is("SELECT") || peek().is("WITH")) {
    Query q = query(nullptr);
    if (q.columns.size() != targets.size()) throw mismatch(false, q.columns.size());
    tr.sql += q.sql;
  } else {
    syntax();
  }
  // IDENTITY_INSERT is never switched on: the error comes after the statement
  // compiled, as SQL Server raises it when the insert runs.
  if (explicit_identity)
    throw SqlServerError("23000", 544,
                         "Cannot insert explicit value for identity column in table '" + n.table +
                             "' when IDENTITY_INSERT is set to OFF.");
  return tr;
}

Translation Parser::update() {
  TableName n = table_name();
  skip_hints();
  Scope scope;
  scope.sources.push_back({n.table, n.table, table_columns(n)});
  expect("SET");
  Translation tr;
  tr.kind = StatementKind::Update;
  tr.sql = "UPDATE " + quote(storage(n)) + " AS " + quote(n.table) + " SET ";
  auto identity = catalog_.identity_column(n.schema, n.table);
  bool sets_identity = false;
  bool first = true;
  do {
    Expr target = column_ref(scope);
    sets_identity = sets_identity || (identity && iequals(target.column_name, *identity));
    expect_symbol("=");
    Expr v = expr(scope);
    tr.sql += (first ? "" : ", ") + quote(target.column_name) + " = " + value_for(v, target.type);
    first = false;
  } while (accept_symbol(","));
  if (peek().is("FROM")) unsupported("UPDATE ... FROM");
  if (accept("WHERE")) tr.sql += " WHERE " + expr(scope).sql;
  // Checked once the statement parsed, so a syntax error is reported first.
  if (sets_identity)
    throw SqlServerError("42000", 8102, "Cannot update identity column '" + *identity + "'.");
  return tr;
}

Translation Parser::remove() {
  accept("FROM");
  TableName n = table_name();
  skip_hints();
  Scope scope;
  scope.sources.push_back({n.table, n.table, table_columns(n)});
  Translation tr;
  tr.kind = StatementKind::Delete;
  tr.sql = "DELETE FROM " + quote(storage(n)) + " AS " + quote(n.table);
  if (peek().is("FROM")) unsupported("DELETE ... FROM");
  if (accept("WHERE")) tr.sql += " WHERE " + expr(scope).sql;
  return tr;
}

Translation Parser::alter() {
  expect("TABLE");
  TableName n = table_name();
  table_columns(n);
  expect("ADD");
  Translation tr;
  tr.kind = StatementKind::Other;
  Identity identity;
  do {
    std::string def = column_definition(n.table, identity);
    if (identity.present) unsupported("ALTER TABLE ADD IDENTITY");
    tr.sql += (tr.sql.empty() ? "" : "; ") + std::string("ALTER TABLE ") + quote(storage(n)) +
              " ADD COLUMN " + def;
  } while (accept_symbol(","));
  return tr;
}

Translation Parser::statement() {
  Translation tr;
  const Token& first = peek();
  if (first.is("SELECT") || first.is("WITH")) {
    Query q = query(nullptr);
    tr.kind = StatementKind::Query;
    tr.sql = q.sql;
    for (const auto& c : q.columns) tr.result_types.push_back(c.type);
  } else if (accept("INSERT")) {
    tr = insert();
  } else if (accept("UPDATE")) {
    tr = update();
  } else if (accept("DELETE")) {
    tr = remove();
  } else if (accept("CREATE")) {
    tr = create();
  } else if (accept("ALTER")) {
    tr = alter();
  } else if (accept("DROP")) {
    expect("TABLE");
    TableName n = table_name();
    table_columns(n);
    tr.kind = StatementKind::DropTable;
    tr.sql = "DROP TABLE " + quote(storage(n));
  } else if (first.is("EXEC") || first.is("EXECUTE")) {
    // EXEC(N'...') runs one dynamic statement: translate the text it holds.
    ++pos_;
    if (accept("SP_RENAME")) {
      if (peek().kind != TokenKind::String) syntax();
      std::string object = next().text;
      expect_symbol(",");
      if (peek().kind != TokenKind::String) syntax();
      std::string renamed = next().text;
      accept_symbol(";");
      if (peek().kind != TokenKind::End) unsupported("sp_rename avec @objtype");
      return translate_rename(object, renamed, catalog_);
    }
    bool paren = accept_symbol("(");
    if (peek().kind != TokenKind::String) unsupported("EXEC d'une procédure");
    std::string inner = next().text;
    if (paren) expect_symbol(")");
    accept_symbol(";");
    if (peek().kind != TokenKind::End) unsupported("plusieurs instructions");
    return translate(inner, catalog_, session_);
  } else if (first.kind == TokenKind::End) {
    unsupported("instruction vide");
  } else {
    unsupported(upper(first.text));
  }
  if (peek().is("OPTION")) {
    ++pos_;
    skip_parenthesised();
  }
  accept_symbol(";");
  if (peek().kind != TokenKind::End)
    unsupported("plusieurs instructions ou texte après l'instruction (" + peek().text + ")");
  if (session_.is_master && tr.kind != StatementKind::Query &&
      tr.kind != StatementKind::CreateDatabase)
    unsupported("instruction sur master autre que CREATE DATABASE");
  tr.update_locks = update_locks_;
  return tr;
}

}  // namespace

Translation translate(std::string_view tsql, const Catalog& catalog, const Session& session) {
  Parser parser(tokenize(tsql), catalog, session);
  return parser.statement();
}

}  // namespace standin
