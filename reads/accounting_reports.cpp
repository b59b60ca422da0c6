#include "reads/accounting_reports.hpp"

#include "reads/report.hpp"
#include "reads/report_fragments.hpp"

#include <fmt/format.h>

#include <set>

namespace bridge::reads {

namespace {

namespace frag = fragments;

// Well below the 2100 parameters a statement may carry.
constexpr std::size_t kMaxClasses = 100;

std::string unmatched() { return "ISNULL(e.EC_Lettrage, '') = ''"; }

// Every entry with its account and journal, latest first (entry list and ledger).
sql::Rows _q_ecritures(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP ({limit})
      CONVERT(VARCHAR(10), {date}, 103)   AS [date],
      e.CG_Num                            AS compte,
      g.CG_Intitule                       AS intitule,
      j.JO_Intitule                       AS journal,
      e.EC_Piece                          AS piece,
      e.EC_Intitule                       AS libelle,
      {debit}                             AS debit,
      {credit}                            AS credit
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    LEFT JOIN F_JOURNAUX j WITH (NOLOCK) ON j.JO_Num = e.JO_Num
    ORDER BY {date} DESC, e.EC_Piece, e.EC_No)";
  return sql::rows(db, kSql, frag::entry_slots({value("limit", _top(params))}));
}

// The ledger is the entry list under its own name.
sql::Rows _q_grand_livre(const SqlAccess& db, const Json& params) {
  return _q_ecritures(db, params);
}

sql::Rows _q_journal_comptable(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP ({limit})
      CONVERT(VARCHAR(10), {date}, 103)   AS [date],
      e.JO_Num                            AS journal,
      e.CG_Num                            AS compte,
      g.CG_Intitule                       AS libelle_compte,
      e.EC_Intitule                       AS libelle,
      {debit}                             AS debit,
      {credit}                            AS credit,
      e.EC_Piece                          AS piece
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    ORDER BY {date} DESC, e.EC_Piece, e.EC_No)";
  return sql::rows(db, kSql, frag::entry_slots({value("limit", _top(params))}));
}

Json _q_journaux(const SqlAccess& db, const Json& params) {
  Filter filter;
  frag::search_number_or_name(filter, params, "JO_Num", "JO_Intitule");
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      JO_Num        AS numero,
      JO_Num        AS code,
      JO_Intitule   AS intitule,
      CASE JO_Type WHEN 0 THEN N'Achat' WHEN 1 THEN N'Vente' WHEN 2 THEN N'Trésorerie'
                   WHEN 3 THEN N'Général' WHEN 4 THEN N'Situation' ELSE N'Autre' END AS type
    FROM F_JOURNAUX WITH (NOLOCK)
    {where}
    ORDER BY JO_Num)";
  return Page::first_of(params).run(db, kSql, filter);
}

Json _q_journaux_analytiques(const SqlAccess& db, const Json& params) {
  Filter filter;
  frag::search_number_or_name(filter, params, "JA_Num", "JA_Intitule");
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      JA_Num             AS numero,
      JA_Num             AS code,
      JA_Intitule        AS intitule,
      CAST(1 AS BIT)     AS actif
    FROM F_JOURNAUXA WITH (NOLOCK)
    {where}
    ORDER BY JA_Num)";
  return Page::first_of(params).run(db, kSql, filter);
}

// A bound of the analytic list: its first ten characters, read as a date by
// the server (a text that is no date fails the request).
std::optional<std::string> date_bound(const Json& params, std::string_view key) {
  auto text = text_param(params, key);
  if (!text) return std::nullopt;
  return text->substr(0, 10);
}

// Analytic entries with their general entry and account. The account is
// found within the entry's own analytic plan: an account number may exist
// on several plans.
Json _q_ecritures_analytique(const SqlAccess& db, const Json& params) {
  Filter filter;
  const std::string date = fmt::format("CAST({} AS DATE)", frag::kPeriodDate);
  if (auto debut = date_bound(params, "date_debut")) {
    filter.add(fmt::format("{} >= CAST(? AS DATE)", date), {*debut});
  }
  if (auto fin = date_bound(params, "date_fin")) {
    filter.add(fmt::format("{} <= CAST(? AS DATE)", date), {*fin});
  }
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      ea.EC_No                                   AS ec_no,
      CONVERT(VARCHAR(10), {date}, 23)           AS ec_date,
      e.JO_Num                                   AS jo_num,
      e.EC_Piece                                 AS ec_piece,
      e.CG_Num                                   AS cg_num,
      e.EC_Intitule                              AS ec_libelle,
      ea.CA_Num                                  AS ca_num,
      ISNULL(ca.CA_Intitule, ea.CA_Num)          AS ca_intitule,
      ea.N_Analytique                            AS n_analytique,
      ea.EA_Montant                              AS ea_montant,
      ea.EA_Quantite                             AS ea_quantite
    FROM F_ECRITUREA ea WITH (NOLOCK)
    LEFT JOIN F_ECRITUREC e WITH (NOLOCK) ON e.EC_No = ea.EC_No
    LEFT JOIN F_COMPTEA ca WITH (NOLOCK)
      ON ca.CA_Num = ea.CA_Num AND ca.N_Analytique = ea.N_Analytique
    {where}
    ORDER BY ea.EC_No DESC, ea.N_Analytique, ea.EA_Ligne)";
  return Page::first_of(params).run(db, kSql, filter,
                                    {fragment("date", std::string(frag::kPeriodDate))});
}

// Accounts whose balance is more than 0.01 away from zero.
sql::Rows _q_balance_comptes(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      e.CG_Num                           AS compte,
      g.CG_Intitule                      AS intitule,
      SUM({debit})                       AS total_debit,
      SUM({credit})                      AS total_credit,
      SUM({debit}) - SUM({credit})       AS solde
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    GROUP BY e.CG_Num, g.CG_Intitule
    HAVING ABS(SUM({debit}) - SUM({credit})) > 0.01
    ORDER BY e.CG_Num)";
  return sql::rows(db, kSql, frag::entry_slots());
}

// Matched entries grouped by matching code, account and journal.
sql::Rows _q_lettrage(const SqlAccess& db, const Json& params) {
  Filter filter;
  filter.add("ISNULL(e.EC_Lettrage, '') <> ''");
  if (auto cg_num = text_param(params, "cg_num")) filter.add("e.CG_Num LIKE ?", {*cg_num + "%"});
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      e.EC_Lettrage                               AS lettre,
      e.CG_Num                                    AS compte,
      CONVERT(VARCHAR(10), MAX({date}), 103)      AS [date],
      MAX(e.EC_Piece)                             AS piece,
      e.JO_Num                                    AS journal,
      ISNULL(g.CG_Intitule, e.CG_Num)             AS intitule,
      SUM({debit})                                AS debit,
      SUM({credit})                               AS credit
    FROM F_ECRITUREC e WITH (NOLOCK)
    LEFT JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    {where}
    GROUP BY e.EC_Lettrage, e.CG_Num, e.JO_Num, g.CG_Intitule
    ORDER BY e.CG_Num, e.EC_Lettrage, e.JO_Num)";
  const auto slots = frag::entry_slots({Page::first_of(params).top(), filter.slot()});
  return sql::rows(db, kSql, slots);
}

// Unmatched entries of the last two years on class-4 accounts.
sql::Rows _q_ecritures_non_lettrees(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP ({limit})
      CONVERT(VARCHAR(10), {date}, 103)   AS [date],
      e.JO_Num                            AS journal,
      e.CG_Num                            AS compte,
      ISNULL(t.CT_Intitule, '')           AS tiers,
      e.EC_Intitule                       AS libelle,
      {debit}                             AS debit,
      {credit}                            AS credit,
      {debit} - {credit}                  AS solde
    FROM F_ECRITUREC e WITH (NOLOCK)
    LEFT JOIN F_COMPTET t WITH (NOLOCK) ON t.CT_Num = e.CT_Num
    WHERE {unmatched}
      AND {classe_4}
      AND {date} >= DATEADD(YEAR, -2, GETDATE())
    ORDER BY {date} DESC, e.EC_No DESC)";
  return sql::rows(
      db, kSql,
      frag::entry_slots({value("limit", _top(params)), fragment("unmatched", unmatched()),
                         fragment("classe_4", frag::account_prefix("e.CG_Num", {"4"}))}));
}

// Unmatched balance per class-4 account and third party, largest first.
sql::Rows _q_etat_lettrage(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP (100)
      e.CG_Num                          AS compte,
      g.CG_Intitule                     AS intitule,
      e.CT_Num                          AS tiers,
      ISNULL(t.CT_Intitule, '')         AS nom_tiers,
      COUNT(*)                          AS nb_ecritures,
      SUM({debit})                      AS total_debit,
      SUM({credit})                     AS total_credit,
      SUM({debit}) - SUM({credit})      AS solde_non_lettre
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    LEFT JOIN F_COMPTET t WITH (NOLOCK) ON t.CT_Num = e.CT_Num
    WHERE {unmatched}
      AND {classe_4}
    GROUP BY e.CG_Num, g.CG_Intitule, e.CT_Num, t.CT_Intitule
    HAVING ABS(SUM({debit}) - SUM({credit})) > 0.01
    ORDER BY ABS(SUM({debit}) - SUM({credit})) DESC, e.CG_Num, e.CT_Num)";
  return sql::rows(
      db, kSql,
      frag::entry_slots({fragment("unmatched", unmatched()),
                         fragment("classe_4", frag::account_prefix("e.CG_Num", {"4"}))}));
}

// Journal-months of the last year whose debits and credits differ. The
// month's parts are computed per entry first, then grouped.
sql::Rows _q_controle_equilibre(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      m.annee                               AS annee,
      m.mois_num                            AS mois_num,
      m.mois                                AS mois,
      m.journal                             AS journal,
      SUM(m.debit)                          AS total_debit,
      SUM(m.credit)                         AS total_credit,
      SUM(m.debit) - SUM(m.credit)          AS ecart
    FROM (
      SELECT
        YEAR({date})             AS annee,
        MONTH({date})            AS mois_num,
        DATENAME(MONTH, {date})  AS mois,
        e.JO_Num                 AS journal,
        {debit}                  AS debit,
        {credit}                 AS credit
      FROM F_ECRITUREC e WITH (NOLOCK)
      WHERE {date} >= DATEADD(YEAR, -1, GETDATE())
    ) m
    GROUP BY m.annee, m.mois_num, m.mois, m.journal
    HAVING ABS(SUM(m.debit) - SUM(m.credit)) > 0.01
    ORDER BY m.annee DESC, m.mois_num DESC, m.journal)";
  return sql::rows(db, kSql, frag::entry_slots());
}

sql::Rows _q_comptes_sans_mvt(const SqlAccess& db, const Json&) {
  static constexpr std::string_view kSql = R"(
    SELECT
      g.CG_Num        AS compte,
      g.CG_Intitule   AS intitule
    FROM F_COMPTEG g WITH (NOLOCK)
    WHERE NOT EXISTS (
      SELECT 1
        FROM F_ECRITUREC e WITH (NOLOCK)
       WHERE e.CG_Num = g.CG_Num
         AND {date} >= DATEADD(YEAR, -1, GETDATE()))
    ORDER BY g.CG_Num)";
  return sql::rows(db, kSql, frag::entry_slots());
}

// The characters of `classe`, each one account class, without repeats.
std::vector<SqlParam> account_classes(const std::string& text) {
  std::set<std::string> seen;
  std::vector<SqlParam> classes;
  for (std::size_t i = 0; i < text.size();) {
    // One UTF-8 character: its lead byte and the continuation bytes after it.
    std::size_t next = i + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    std::string character = text.substr(i, next - i);
    if (seen.insert(character).second) classes.emplace_back(std::move(character));
    i = next;
  }
  if (classes.size() > kMaxClasses) {
    throw BridgeError(
        fmt::format("Trop de classes demandées: {} (maximum {})", classes.size(), kMaxClasses));
  }
  return classes;
}

Json _q_compte_general(const SqlAccess& db, const Json& params) {
  Filter filter;
  frag::search_number_or_name(filter, params, "CG_Num", "CG_Intitule");
  if (auto classe = text_param(params, "classe")) {
    filter.in("LEFT(CG_Num, 1)", account_classes(*classe));
  }
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CG_Num,
      CG_Intitule,
      LEFT(CG_Num, 1)     AS CG_Classe,
      CG_Type,
      N_Nature            AS CG_Nature,
      CASE WHEN ISNULL(CG_Sommeil, 0) = 0 THEN 1 ELSE 0 END AS CG_Actif
    FROM F_COMPTEG WITH (NOLOCK)
    {where}
    ORDER BY CG_Num)";
  return Page::first_of(params).run(db, kSql, filter);
}

Json _q_compte_analytique(const SqlAccess& db, const Json& params) {
  Filter filter;
  frag::search_number_or_name(filter, params, "CA_Num", "CA_Intitule");
  const Json& axe = member(params, "axe");
  if (given(axe)) filter.add("ISNULL(N_Analytique, 0) = ?", {_safe_int(axe)});
  static constexpr std::string_view kSql = R"(
    SELECT {top}
      CA_Num,
      CA_Intitule,
      ISNULL(N_Analytique, 0)     AS N_Analytique,
      ISNULL(N_Analyse, 0)        AS N_Analyse,
      ISNULL(CA_Type, 0)          AS CA_Type,
      ISNULL(CA_Classement, '')   AS CA_Classement,
      ISNULL(CA_Raccourci, '')    AS CA_Raccourci,
      ISNULL(CA_Domaine, 0)       AS CA_Domaine,
      CASE WHEN ISNULL(CA_Sommeil, 0) = 0 THEN 1 ELSE 0 END AS CA_Actif
    FROM F_COMPTEA WITH (NOLOCK)
    {where}
    ORDER BY N_Analytique, CA_Num)";
  return Page::first_of(params).run(db, kSql, filter);
}

// Class-2 accounts with a net book value; the acquisition date ignores
// entries without a date of their own.
sql::Rows _q_immobilisations(const SqlAccess& db, const Json& params) {
  static constexpr std::string_view kSql = R"(
    SELECT TOP ({limit})
      e.CG_Num                           AS reference,
      g.CG_Intitule                      AS libelle,
      SUM({debit})                       AS valeur_acquisition,
      SUM({credit})                      AS amortissement_cumule,
      SUM({debit}) - SUM({credit})       AS vnc,
      CONVERT(VARCHAR(10), MIN(CASE WHEN e.EC_Date > CONVERT(DATETIME, '1900-01-01', 120)
                                    THEN e.EC_Date END), 103) AS date_acquisition
    FROM F_ECRITUREC e WITH (NOLOCK)
    INNER JOIN F_COMPTEG g WITH (NOLOCK) ON g.CG_Num = e.CG_Num
    WHERE {classe_2}
    GROUP BY e.CG_Num, g.CG_Intitule
    HAVING SUM({debit}) - SUM({credit}) <> 0
    ORDER BY e.CG_Num)";
  return sql::rows(
      db, kSql,
      frag::entry_slots({value("limit", _top(params)),
                         fragment("classe_2", frag::account_prefix("e.CG_Num", {"2"}))}));
}

}  // namespace

void register_accounting_reads(RouteTables& tables) {
  tables.add_reads({
      {"sage/ecritures", _q_ecritures},
      {"sage/grand_livre", _q_grand_livre},
      {"sage/journaux", _q_journaux},
      {"sage/balance_comptes", _q_balance_comptes},
      {"sage/lettrage", _q_lettrage},
      {"sage/journal_comptable", _q_journal_comptable},
      {"sage/journal_detail", _q_journal_comptable},
      {"sage/ecritures_non_lettrees", _q_ecritures_non_lettrees},
      {"sage/controle_equilibre", _q_controle_equilibre},
      {"sage/etat_lettrage", _q_etat_lettrage},
      {"sage/comptes_sans_mvt", _q_comptes_sans_mvt},
      {"sage/compte_general", _q_compte_general},
      {"sage/compte_analytique", _q_compte_analytique},
      {"sage/journaux_analytiques", _q_journaux_analytiques},
      {"sage/ecritures_analytique", _q_ecritures_analytique},
      {"sage/immobilisations", _q_immobilisations},
  });
}

}  // namespace bridge::reads
