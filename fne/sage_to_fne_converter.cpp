#include "fne/sage_to_fne_converter.hpp"

#include "fne/line_filter.hpp"
#include "fne/text_utils.hpp"
#include "runtime/core/log.hpp"
#include "runtime/core/values.hpp"
#include "runtime/sql/source_config.hpp"

#include <fmt/format.h>

#include <exception>
#include <variant>

namespace bridge::fne {

namespace {

using sql::SqlParam;

// Microsoft's drivers wait 15 s for a login unless told otherwise.
constexpr int kDriverDefaultLoginTimeout = 15;

bool is_plain_identifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!letter(name.front())) return false;
  for (const char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::string select_list(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) {
    if (!out.empty()) out += ", ";
    out += "[" + name + "]";
  }
  return out;
}

bool blank(const Json& value) { return value.is_null() || trim(to_text(value)).empty(); }

// " AND <column> = ?" with the type appended to `params` when a type is given.
std::string type_filter(std::string_view column, std::optional<std::int64_t> do_type,
                        std::vector<SqlParam>& params) {
  if (!do_type) return "";
  params.emplace_back(*do_type);
  return fmt::format(" AND {} = ?", column);
}

}  // namespace

std::string fne_connection_string(const Json& config) {
  std::string driver = member(config, "driver").is_null() ? std::string("SQL Server")
                                                          : to_text(member(config, "driver"));
  if (!driver.empty() && driver.front() != '{') driver = "{" + driver + "}";
  // Values are braced when needed so a ';' in a password cannot add keywords.
  const std::string server = sql::odbc_value(to_text(member(config, "server")));
  const std::string database = sql::odbc_value(to_text(member(config, "database")));
  std::string out;
  if (to_lower(to_text(member(config, "auth_type"))) == "windows") {
    out = fmt::format(
        "DRIVER={};SERVER={};DATABASE={};Trusted_Connection=yes;Encrypt=no;"
        "TrustServerCertificate=yes;",
        driver, server, database);
  } else {
    out = fmt::format(
        "DRIVER={};SERVER={};DATABASE={};UID={};PWD={};Encrypt=no;TrustServerCertificate=yes;",
        driver, server, database, sql::odbc_value(to_text(member(config, "user"))),
        sql::odbc_value(to_text(member(config, "password"))));
  }
  return out + "MultipleActiveResultSets=True;";
}

SageToFneConverter::SageToFneConverter(Json config) : config_(std::move(config)) {}

void SageToFneConverter::connect() {
  if (conn_) return;
  conn_.emplace(sql::Connection::open(fne_connection_string(config_), kDriverDefaultLoginTimeout,
                                      /*autocommit=*/true));
}

void SageToFneConverter::disconnect() { conn_.reset(); }

Json SageToFneConverter::_execute_query(std::string_view query,
                                        const std::vector<SqlParam>& params) {
  connect();
  sql::Statement statement = conn_->statement();
  statement.execute(query, params);
  Json rows = Json::array();
  if (!statement.has_result_set()) return rows;
  const std::vector<std::string> names = statement.column_names();
  sql::SqlRow cells;
  while (statement.fetch(cells)) {
    Json row = Json::object();
    for (std::size_t i = 0; i < names.size(); ++i) {
      row[names[i]] = std::visit(
          [](const auto& cell) -> Json {
            if constexpr (std::is_same_v<std::decay_t<decltype(cell)>, std::monostate>) {
              return nullptr;
            } else {
              return cell;
            }
          },
          cells[i]);
    }
    rows.push_back(std::move(row));
  }
  statement.close_cursor();
  return rows;
}

Json SageToFneConverter::get_document_header(const std::string& do_piece,
                                             std::optional<std::int64_t> do_type) {
  std::vector<SqlParam> params{do_piece};
  // clang-format off
  const std::string query = R"(
    SELECT DO_Piece, DO_Ref, DO_PieceOrig, DO_Type, DO_Domaine, DO_Date, DO_Tiers,
           DO_TotalHT, DO_TotalHTNet, DO_TotalTTC, DO_NetAPayer, DO_Cours, DO_Devise,
           DO_Condition, DO_Escompte, DO_Regime,
           DO_CodeTaxe1, DO_Taxe1, DO_TypeTaux1,
           DO_CodeTaxe2, DO_Taxe2, DO_TypeTaux2,
           DO_CodeTaxe3, DO_Taxe3, DO_TypeTaux3
    FROM F_DOCENTETE WITH (NOLOCK)
    WHERE DO_Piece = ?)" + type_filter("DO_Type", do_type, params);
  // clang-format on
  const Json rows = _execute_query(query, params);
  if (rows.empty()) return nullptr;
  if (rows.size() == 1 || do_type) return rows[0];
  for (const std::int64_t preferred : {6, 7, 5, 30}) {
    for (const Json& row : rows) {
      if (int_or_zero(row["DO_Type"]) == preferred) return row;
    }
  }
  return rows[0];
}

Json SageToFneConverter::get_client_info(const std::string& ct_num) {
  // clang-format off
  Json rows = _execute_query(R"(
    SELECT CT_Num, CT_Intitule, CT_Telephone, CT_EMail, CT_Identifiant, CT_Contact,
           CT_Adresse, CT_CodePostal, CT_Ville, CT_Pays, CT_Complement, N_CatCompta
    FROM F_COMPTET WITH (NOLOCK)
    WHERE CT_Num = ?)", {ct_num});
  // clang-format on
  if (rows.empty()) return nullptr;
  Json client = std::move(rows[0]);
  try {
    const Json infos = _execute_query(
        "SELECT CI_Intitule, CI_Valeur FROM F_COMPTETINFOS WITH (NOLOCK) WHERE CT_Num = ?",
        {ct_num});
    client["informations_libres"] = Json::array();
    for (const Json& row : infos) {
      const std::string label = trimmed_text(row["CI_Intitule"]);
      const std::string value = trimmed_text(row["CI_Valeur"]);
      if (value.empty()) continue;
      if (!client.contains("CT_Regime") && has_regime_label(label)) {
        client["CT_Regime"] = value;
      }
      client["informations_libres"].push_back(Json{{"intitule", label}, {"valeur", value}});
    }
  } catch (const std::exception& e) {
    log::debug("Erreur recherche Infos Libres dans F_COMPTETINFOS: {}", e.what());
    client.erase("informations_libres");
    client.erase("CT_Regime");
  }
  return client;
}

Json SageToFneConverter::get_document_lines(const std::string& do_piece,
                                            std::optional<std::int64_t> do_type) {
  std::vector<SqlParam> params{do_piece};
  const std::string filter = type_filter("dl.DO_Type", do_type, params);
  // clang-format off
  const std::string query = R"(
    SELECT dl.DO_Piece, dl.DO_Type, dl.DL_Ligne, dl.AR_Ref, dl.DL_Design, dl.DL_Qte,
           dl.DL_PrixUnitaire AS DL_PUHT, dl.DL_MontantHT, dl.DL_MontantTTC,
           dl.DL_Remise01REM_Valeur, dl.DL_Remise01REM_Type,
           dl.DL_Taxe1, dl.DL_TypeTaux1, dl.DL_CodeTaxe1,
           dl.DL_Taxe2, dl.DL_TypeTaux2, dl.DL_CodeTaxe2,
           dl.DL_Taxe3, dl.DL_TypeTaux3, dl.DL_CodeTaxe3,
           t1.TA_Intitule AS DL_Taxe1_Libelle,
           t2.TA_Intitule AS DL_Taxe2_Libelle,
           t3.TA_Intitule AS DL_Taxe3_Libelle,
           dl.DL_TNomencl, dl.DL_NoSousTotal, dl.DL_No, dl.DL_QteBL, dl.EU_Qte,
           a.AR_Design, a.AR_UniteVen, u.U_Intitule AS AR_UniteVen_Libelle
    FROM F_DOCLIGNE dl WITH (NOLOCK)
    LEFT JOIN F_TAXE t1 WITH (NOLOCK) ON t1.TA_Code = dl.DL_CodeTaxe1
    LEFT JOIN F_TAXE t2 WITH (NOLOCK) ON t2.TA_Code = dl.DL_CodeTaxe2
    LEFT JOIN F_TAXE t3 WITH (NOLOCK) ON t3.TA_Code = dl.DL_CodeTaxe3
    LEFT JOIN F_ARTICLE a WITH (NOLOCK) ON a.AR_Ref = dl.AR_Ref
    LEFT JOIN P_UNITE u WITH (NOLOCK) ON u.cbIndice = a.AR_UniteVen
    WHERE dl.DO_Piece = ?)" + filter + R"(
    ORDER BY dl.DL_Ligne)";
  // clang-format on
  return filter_document_lines(do_piece, _execute_query(query, params));
}

Json SageToFneConverter::get_payment_info(const std::string& do_piece) {
  const Json rows = _execute_query(
      "SELECT TOP (1) DR_TypeRegl, DR_Libelle FROM F_DOCREGL WITH (NOLOCK) "
      "WHERE DO_Piece = ? ORDER BY DR_No ASC",
      {do_piece});
  return rows.empty() ? Json(nullptr) : rows[0];
}

std::vector<std::string> SageToFneConverter::free_field_names(std::string_view table,
                                                              std::string_view warning) {
  const Json rows = _execute_query(
      fmt::format("SELECT CB_Name FROM cbSysLibre WHERE CB_File = '{}' ORDER BY CB_Pos", table));
  std::vector<std::string> names;
  for (const Json& row : rows) {
    const std::string name = to_text(row["CB_Name"]);
    if (is_plain_identifier(name)) {
      names.push_back(name);
    } else {
      log::warning("{}: nom de colonne non valide ignoré: '{}'", warning, name);
    }
  }
  return names;
}

Json SageToFneConverter::get_document_infos_libres(const std::string& do_piece,
                                                   std::int64_t do_type) {
  Json entries = Json::array();
  constexpr std::string_view kDynamicWarning =
      "Erreur lors de la lecture des colonnes dynamiques F_DOCENTETE";
  try {
    const std::vector<std::string> names = free_field_names("F_DOCENTETE", kDynamicWarning);
    if (!names.empty()) {
      const Json rows = _execute_query(
          fmt::format("SELECT {} FROM F_DOCENTETE WITH (NOLOCK) WHERE DO_Piece = ? AND DO_Type = ?",
                      select_list(names)),
          {do_piece, do_type});
      if (!rows.empty()) {
        for (const std::string& name : names) {
          const Json& value = rows[0][name];
          if (!blank(value))
            entries.push_back(Json{{"intitule", name}, {"valeur", trimmed_text(value)}});
        }
      }
    }
  } catch (const std::exception& e) {
    log::warning("{}: {}", kDynamicWarning, e.what());
  }
  try {
    // clang-format off
    const Json rows = _execute_query(R"(
      SELECT DI_Intitule AS intitule, DI_Valeur AS valeur
      FROM F_DOCENTETEINFOS WITH (NOLOCK)
      WHERE RTRIM(DO_Piece) = ? AND DO_Type = ?
      ORDER BY DI_Code)", {trim(do_piece), do_type});
    // clang-format on
    for (const Json& row : rows) {
      const bool known = std::any_of(entries.begin(), entries.end(), [&row](const Json& entry) {
        return entry["intitule"] == row["intitule"];
      });
      if (!known) entries.push_back(row);
    }
  } catch (const std::exception& e) {
    log::warning("Erreur lecture F_DOCENTETEINFOS: {}", e.what());
  }
  return entries;
}

Json SageToFneConverter::get_document_lines_infos_libres(const std::string& do_piece,
                                                         std::optional<std::int64_t> do_type) {
  Json entries = Json::array();
  constexpr std::string_view kDynamicWarning = "Erreur lecture colonnes dynamiques F_DOCLIGNE";
  try {
    const std::vector<std::string> names = free_field_names("F_DOCLIGNE", kDynamicWarning);
    if (!names.empty()) {
      std::vector<SqlParam> params{do_piece};
      const std::string filter = type_filter("DO_Type", do_type, params);
      const Json rows = _execute_query(
          fmt::format(
              "SELECT {} FROM F_DOCLIGNE WITH (NOLOCK) WHERE DO_Piece = ?{} ORDER BY DL_Ligne",
              select_list(names), filter),
          params);
      for (const Json& row : rows) {
        for (const std::string& name : names) {
          const Json& value = row[name];
          if (!blank(value))
            entries.push_back(Json{{"intitule", name}, {"valeur", trimmed_text(value)}});
        }
      }
    }
  } catch (const std::exception& e) {
    log::warning("{}: {}", kDynamicWarning, e.what());
  }
  try {
    std::vector<SqlParam> params{trim(do_piece)};
    const std::string filter = type_filter("dl.DO_Type", do_type, params);
    // clang-format off
    const Json rows = _execute_query(R"(
      SELECT i.DC_Intitule AS intitule, i.DC_Valeur AS valeur
      FROM F_DOCLIGNEINFOS i WITH (NOLOCK)
      INNER JOIN F_DOCLIGNE dl WITH (NOLOCK) ON dl.DL_No = i.DL_No
      WHERE RTRIM(dl.DO_Piece) = ?)" + filter + R"(
      ORDER BY dl.DL_Ligne, i.DC_Code)", params);
    // clang-format on
    for (const Json& row : rows) {
      const bool known = std::any_of(entries.begin(), entries.end(), [&row](const Json& entry) {
        return entry["intitule"] == row["intitule"] && entry["valeur"] == row["valeur"];
      });
      if (!known) entries.push_back(row);
    }
  } catch (const std::exception& e) {
    log::warning("Erreur lecture F_DOCLIGNEINFOS: {}", e.what());
  }
  try {
    std::vector<SqlParam> params{trim(do_piece)};
    const std::string filter = type_filter("dl.DO_Type", do_type, params);
    // clang-format off
    const Json rows = _execute_query(R"(
      SELECT t.DT_Text
      FROM F_DOCLIGNETEXT t WITH (NOLOCK)
      INNER JOIN F_DOCLIGNE dl WITH (NOLOCK) ON dl.DT_No = t.DT_No
      WHERE RTRIM(dl.DO_Piece) = ?)" + filter + R"(
      ORDER BY dl.DL_Ligne)", params);
    // clang-format on
    for (const Json& row : rows) {
      if (!blank(row["DT_Text"])) {
        entries.push_back(Json{{"intitule", "Commentaire ligne"}, {"valeur", row["DT_Text"]}});
      }
    }
  } catch (const std::exception& e) {
    log::warning("Erreur lecture F_DOCLIGNETEXT: {}", e.what());
  }
  return entries;
}

Json SageToFneConverter::get_text_lines_without_article(const std::string& do_piece,
                                                        std::optional<std::int64_t> do_type) {
  std::vector<SqlParam> params{do_piece};
  const std::string filter = type_filter("DO_Type", do_type, params);
  // clang-format off
  return _execute_query(R"(
    SELECT DL_Ligne, DL_Design
    FROM F_DOCLIGNE WITH (NOLOCK)
    WHERE DO_Piece = ?)" + filter + R"(
      AND (AR_Ref IS NULL OR AR_Ref = '')
      AND DL_Design IS NOT NULL AND DL_Design <> ''
    ORDER BY DL_Ligne)", params);
  // clang-format on
}

Json SageToFneConverter::get_document_text_header(const std::string& do_piece,
                                                  std::int64_t do_type) {
  // clang-format off
  const Json rows = _execute_query(R"(
    SELECT t.ET_Text
    FROM F_DOCENTETETEXT t WITH (NOLOCK)
    INNER JOIN F_DOCENTETE d WITH (NOLOCK) ON d.ET_No = t.ET_No
    WHERE d.DO_Piece = ? AND d.DO_Type = ?)", {do_piece, do_type});
  // clang-format on
  return rows.empty() ? Json("") : rows[0]["ET_Text"];
}

}  // namespace bridge::fne
