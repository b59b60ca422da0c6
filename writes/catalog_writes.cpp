#include "writes/catalog_writes.hpp"

#include "runtime/core/assignments.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/request_values.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sage/codes.hpp"
#include "runtime/sql/sql_param.hpp"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string_view>

namespace bridge::writes {

namespace {

using sql::SqlParam;
using Assignments = bridge::Assignments<SqlParam>;

// The payload map; absent, null or not a map counts as empty.
const Json& payload_of(const Json& params) {
  static const Json kEmpty = Json::object();
  const Json& payload = member(params, "payload");
  return payload.is_object() ? payload : kEmpty;
}

// The record a change or a deletion names: the path's identifier, else the
// payload's key field; trimmed, nullopt when neither gives a text.
std::optional<std::string> record_of(const Json& params, const Json& payload,
                                     std::string_view key) {
  const Json& path = member(params, "_record_id");
  const Json& field = member(payload, key);
  const Json& chosen = given(path) ? path : field;
  if (chosen.is_null()) return std::nullopt;
  std::string record = trim(to_text(chosen));
  if (record.empty()) return std::nullopt;
  return record;
}

// Numbers and integers of the payload: unset values (absent, null, "", 0)
// give 0; anything else that does not convert fails with its reading error.
double number_of(const Json& value) { return is_set(value) ? read_number(value) : 0.0; }
std::int64_t integer_of(const Json& value) { return is_set(value) ? read_int(value) : 0; }

// A reference by another table that forbids the deletion, with the end of
// the refusal's sentence after the count.
struct Reference {
  std::string_view table;
  std::string_view condition;  // one `?`: the record
  std::string_view what;
};

// Counted inside the deletion's transaction with range locks held to its
// commit, so no referring row can appear between the check and the delete.
void refuse_if_referenced(sql::Connection& connection, std::string_view record,
                          std::span<const Reference> references, std::string_view subject) {
  for (const Reference& reference : references) {
    const std::string sql = fmt::format("SELECT COUNT_BIG(*) AS n FROM {} WITH (HOLDLOCK) WHERE {}",
                                        reference.table, reference.condition);
    const std::int64_t count = read_int(connection.query(sql, {std::string(record)}).at(0)["n"]);
    if (count > 0) {
      throw BridgeError(
          fmt::format("Impossible de supprimer : {} {} {}.", subject, count, reference.what));
    }
  }
}

// --- Articles -------------------------------------------------------------

bool family_exists(const sql::SqlAccess& db, std::string_view family) {
  return !db._exec("SELECT TOP (1) 1 AS x FROM F_FAMILLE WITH (NOLOCK) WHERE FA_CodeFamille = ?",
                   {std::string(family)})
              .empty();
}

void require_family(const sql::SqlAccess& db, const std::string& family) {
  if (family.empty() || !family_exists(db, family)) {
    throw BridgeError(fmt::format("Famille d'article inconnue dans Sage : {}", family));
  }
}

Json create_article(const sql::SqlAccess& db, const Json& payload) {
  const std::string ref = trim(to_text(member(payload, "AR_Ref")));
  const std::string design = trim(to_text(member(payload, "AR_Design")));
  const std::string family = trim(to_text(member(payload, "FA_CodeFamille")));
  if (ref.empty() || design.empty() || family.empty()) {
    throw BridgeError("AR_Ref, AR_Design et FA_CodeFamille sont requis");
  }
  require_family(db, family);
  const auto has = [&](const char* key) { return payload.contains(key); };
  Assignments row;
  row.add("AR_Ref", ref);
  row.add("AR_Design", design);
  row.add("FA_CodeFamille", family);
  row.add("AR_PrixAch", number_of(member(payload, "AR_PrixAch")));
  row.add("AR_PrixVen", number_of(member(payload, "AR_PrixVen")));
  row.add("AR_UniteVen", integer_of(member(payload, "AR_UniteVen")));
  row.add("AR_CodeBarre", has("AR_CodeBarre")
                              ? sql::param_as_given("AR_CodeBarre", payload["AR_CodeBarre"])
                              : SqlParam(""));
  row.add("AR_SuiviStock", integer_of(member(payload, "AR_SuiviStock")));
  row.add("AR_Type", integer_of(member(payload, "AR_Type")));
  row.add("AR_PoidsNet", number_of(member(payload, "AR_PoidsNet")));
  row.add("AR_PoidsBrut", number_of(member(payload, "AR_PoidsBrut")));
  row.add("AR_Sommeil", sage::kActif);
  db._exec_write(row.insert_into(sage::table::kArticle), row.values());
  return Json{{"created", ref}};
}

// The columns a change may set, in the table's order, each with its reading.
enum class Kind { kText, kFamily, kNumber, kInteger };
struct ArticleColumn {
  std::string_view name;
  Kind kind;
};
constexpr ArticleColumn kArticleColumns[] = {
    {"AR_Design", Kind::kText},        {"FA_CodeFamille", Kind::kFamily},
    {"AR_PrixAch", Kind::kNumber},     {"AR_PrixVen", Kind::kNumber},
    {"AR_UniteVen", Kind::kInteger},   {"AR_CodeBarre", Kind::kText},
    {"AR_SuiviStock", Kind::kInteger}, {"AR_Type", Kind::kInteger},
    {"AR_PoidsNet", Kind::kNumber},    {"AR_PoidsBrut", Kind::kNumber},
    {"AR_Sommeil", Kind::kInteger},
};

Json update_article(const sql::SqlAccess& db, const Json& params, const Json& payload) {
  const auto record = record_of(params, payload, "AR_Ref");
  if (!record) throw BridgeError("AR_Ref requis pour la mise à jour");
  Assignments set;
  for (const ArticleColumn& column : kArticleColumns) {
    const std::string key(column.name);
    if (!payload.contains(key)) continue;
    const Json& value = payload[key];
    switch (column.kind) {
      case Kind::kText:
        set.add(column.name, to_text(value));
        break;
      case Kind::kFamily: {
        // Stored trimmed, as on creation: a leading blank would break every
        // join on the family code.
        const std::string family = trim(to_text(value));
        require_family(db, family);
        set.add(column.name, family);
        break;
      }
      case Kind::kNumber:
        set.add(column.name, number_of(value));
        break;
      case Kind::kInteger:
        set.add(column.name, integer_of(value));
        break;
    }
  }
  if (set.empty()) throw BridgeError("Aucun champ article à modifier");
  std::vector<SqlParam> values = set.values();
  values.emplace_back(*record);
  db._exec_write(
      fmt::format("UPDATE {} SET {} WHERE AR_Ref = ?", sage::table::kArticle, set.set_clause()),
      values);
  return Json{{"updated", *record}};
}

// What may still use an article; its own stock, accounting and packaging rows
// are not references.
constexpr Reference kArticleReferences[] = {
    {"F_DOCLIGNE", "AR_Ref = ?", "ligne(s) de document"},
    {"F_LIGNEARCHIVE", "AR_Ref = ?", "ligne(s) de ticket de caisse archivée(s)"},
    {"F_NOMENCLAT", "NO_RefDet = ?", "nomenclature(s) où il est composant"},
    {"F_CLAVIER", "AR_Ref = ?", "touche(s) de clavier de caisse"},
};

Json delete_article(const sql::SqlAccess& db, const Json& params, const Json& payload) {
  const auto record = record_of(params, payload, "AR_Ref");
  if (!record) throw BridgeError("AR_Ref requis pour la suppression");
  db._ensure_source_write_allowed();
  sql::Connection connection = db.get_sql_connection();
  refuse_if_referenced(connection, *record, kArticleReferences, "l'article est lié à");
  connection.execute(fmt::format("DELETE FROM {} WHERE AR_Ref = ?", sage::table::kArticle),
                     {*record});
  connection.commit();
  return Json{{"deleted", *record}};
}

// --- Customer and supplier accounts ----------------------------------------

std::string_view label_of(int ct_type) {
  return ct_type == sage::type_tiers::kClient ? "client" : "fournisseur";
}

// A value as given: empty text when the key is absent, NULL when it is null.
SqlParam as_given(const Json& payload, std::string_view key) {
  if (!payload.contains(std::string(key))) return SqlParam("");
  return sql::param_as_given(key, payload[std::string(key)]);
}

struct AccountColumn {
  std::string_view column;
  std::string_view key;
};
// The columns a change sets all at once, in the table's order.
constexpr AccountColumn kAccountColumns[] = {
    {"CT_Intitule", "CT_Intitule"}, {"CT_Adresse", "CT_Adresse"},
    {"CT_Ville", "CT_Ville"},       {"CT_CodePostal", "CT_CodePostal"},
    {"CT_Pays", "CT_Pays"},         {"CT_Telephone", "CT_Telephone"},
    {"CT_EMail", "CT_Email"},       {"CT_Siret", "CT_Siret"},
};

Json create_account(const sql::SqlAccess& db, const Json& payload, int ct_type) {
  const std::string num = trim(to_text(member(payload, "CT_Num")));
  const std::string intitule = trim(to_text(member(payload, "CT_Intitule")));
  if (num.empty() || intitule.empty()) throw BridgeError("CT_Num et CT_Intitule sont requis");
  Assignments row;
  row.add("CT_Num", num);
  row.add("CT_Intitule", intitule);
  row.add("CT_Type", ct_type);
  for (const AccountColumn& column : std::span(kAccountColumns).subspan(1)) {
    row.add(column.column, as_given(payload, column.key));
  }
  row.add("CT_Sommeil", sage::kActif);
  db._exec_write(row.insert_into(sage::table::kCompteT), row.values());
  return Json{{"created", num}};
}

Json update_account(const sql::SqlAccess& db, const Json& params, const Json& payload,
                    int ct_type) {
  const auto record = record_of(params, payload, "CT_Num");
  if (!record)
    throw BridgeError(fmt::format("CT_Num requis pour mise à jour {}", label_of(ct_type)));
  Assignments set;
  for (const AccountColumn& column : kAccountColumns) {
    set.add(column.column, as_given(payload, column.key));
  }
  std::vector<SqlParam> values = set.values();
  values.emplace_back(*record);
  values.emplace_back(ct_type);
  db._exec_write(fmt::format("UPDATE {} SET {} WHERE CT_Num = ? AND CT_Type = ?",
                             sage::table::kCompteT, set.set_clause()),
                 values);
  return Json{{"updated", *record}};
}

// What may still use an account besides its own free information.
constexpr Reference kAccountReferences[] = {
    {"F_DOCENTETE", "LTRIM(RTRIM(DO_Tiers)) = ?", "document(s) lié(s)"},
    {"F_DOCENTETE", "CT_NumPayeur = ?", "document(s) dont il est le payeur"},
    {"F_ECRITUREC", "CT_Num = ?", "écriture(s) comptable(s) liée(s)"},
    {"F_CREGLEMENT", "CT_NumPayeur = ?", "règlement(s) lié(s)"},
    {"F_TICKETARCHIVE", "CT_Num = ?", "ticket(s) de caisse lié(s)"},
    {"F_CAISSE", "CT_Num = ?", "caisse(s) dont il est le client par défaut"},
};

Json delete_account(const sql::SqlAccess& db, const Json& params, const Json& payload,
                    int ct_type) {
  const auto record = record_of(params, payload, "CT_Num");
  if (!record)
    throw BridgeError(fmt::format("CT_Num requis pour suppression {}", label_of(ct_type)));
  db._ensure_source_write_allowed();
  sql::Connection connection = db.get_sql_connection();
  refuse_if_referenced(connection, *record, kAccountReferences,
                       fmt::format("ce {} a", label_of(ct_type)));
  connection.execute(
      fmt::format("DELETE FROM {} WHERE CT_Num = ? AND CT_Type = ?", sage::table::kCompteT),
      {*record, ct_type});
  connection.commit();
  return Json{{"deleted", *record}};
}

}  // namespace

Json _w_articles(const sql::SqlAccess& db, const std::string& method, const Json& params) {
  const Json& payload = payload_of(params);
  if (method == "POST") return create_article(db, payload);
  if (method == "PUT") return update_article(db, params, payload);
  if (method == "DELETE") return delete_article(db, params, payload);
  throw BridgeError(fmt::format("Méthode {} non supportée pour articles", method));
}

Json _w_comptet(const sql::SqlAccess& db, const std::string& method, const Json& params,
                int ct_type) {
  const Json& payload = payload_of(params);
  if (method == "POST") return create_account(db, payload, ct_type);
  if (method == "PUT") return update_account(db, params, payload, ct_type);
  if (method == "DELETE") return delete_account(db, params, payload, ct_type);
  throw BridgeError(fmt::format("Méthode {} non supportée pour {}s", method, label_of(ct_type)));
}

Json _w_clients(const sql::SqlAccess& db, const std::string& method, const Json& params) {
  return _w_comptet(db, method, params, sage::type_tiers::kClient);
}

Json _w_fournisseurs(const sql::SqlAccess& db, const std::string& method, const Json& params) {
  return _w_comptet(db, method, params, sage::type_tiers::kFournisseur);
}

void register_catalog_writes(RouteTables& tables) {
  tables.add_writes({
      {"sage/articles", _w_articles},
      {"sage/clients", _w_clients},
      {"sage/fournisseurs", _w_fournisseurs},
  });
}

}  // namespace bridge::writes
