#include "testing/sqlserver_standin/tsql/rename.hpp"

#include <string>
#include <vector>

#include "testing/sqlserver_standin/tsql/tokenizer.hpp"

namespace standin {

namespace {

std::string quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string storage(std::string_view schema, std::string_view table) {
  return iequals(schema, "dbo") ? std::string(table)
                                : std::string(schema) + "." + std::string(table);
}

}  // namespace

Translation translate_rename(std::string_view object, std::string_view new_name,
                             const Catalog& catalog) {
  std::vector<std::string> parts;
  for (const Token& t : tokenize(object)) {
    if (t.kind == TokenKind::Word || t.kind == TokenKind::Quoted) parts.push_back(t.text);
  }
  const std::string table = parts.empty() ? std::string() : parts.back();
  const std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "dbo";
  if (table.empty() || catalog.columns(schema, table).empty())
    throw SqlServerError("42000", 15248,
                         "Either the parameter @objname is ambiguous or the claimed @objtype "
                         "(null) is wrong.");
  if (!catalog.columns(schema, new_name).empty())
    throw SqlServerError("42000", 15335,
                         "Error: The new name '" + std::string(new_name) +
                             "' is already in use as a object name and would cause a duplicate "
                             "that is not permitted.");
  Translation tr;
  tr.kind = StatementKind::Other;
  tr.sql = "ALTER TABLE " + quote(storage(schema, table)) + " RENAME TO " +
           quote(storage(schema, new_name));
  return tr;
}

}  // namespace standin
