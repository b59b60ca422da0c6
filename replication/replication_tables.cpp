#include "replication/replication_tables.hpp"

#include "runtime/core/values.hpp"

#include <algorithm>
#include <set>

namespace bridge::replication {

const std::vector<std::string>& _default_replication_tables() {
  static const std::vector<std::string> tables = {
      "F_AFFICHEURCAISSE", "F_ARTCOMPTA",     "F_ARTICLE",    "F_ARTSTOCK",      "F_CAISSE",
      "F_CAISSECAISSIER",  "F_CAISSETOTAL",   "F_CLAVIER",    "F_COLLABORATEUR", "F_COMPTEA",
      "F_COMPTEG",         "F_COMPTET",       "F_CONDITION",  "F_CREGLEMENT",    "F_DEPOT",
      "F_DOCENTETE",       "F_DOCLIGNE",      "F_ECRITUREA",  "F_ECRITUREC",     "F_ENUMDOC",
      "F_FAMILLE",         "F_JOURNAUX",      "F_JOURNAUXA",  "F_LIGNEARCHIVE",  "F_NOMENCLAT",
      "F_REGLEARCHIVE",    "F_REGLECH",       "F_TAXE",       "F_TICKETARCHIVE", "P_COMMUNICATION",
      "P_DOSSIER",         "P_INTERROCAISSE", "P_SCDCLAVIER", "P_SCDREGLEMENT",  "P_UNITE",
      "nuvaro_vitaux_iot"};
  return tables;
}

namespace {

std::vector<std::string> text_entries(const Json& list) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const Json& entry : list) {
    if (!is_set(entry)) continue;
    std::string text = trim(to_text(entry));
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

}  // namespace

std::vector<std::string> _get_replication_tables(const Json& replication_cfg) {
  const Json& configured = member(replication_cfg, "tables");
  std::vector<std::string> tables =
      is_set(configured) ? text_entries(configured) : _default_replication_tables();
  std::set<std::string> excluded;
  for (const std::string& entry : text_entries(member(replication_cfg, "exclude_tables")))
    excluded.insert(to_upper(entry));
  std::erase_if(tables, [&](const std::string& t) { return excluded.contains(to_upper(t)); });
  return tables;
}

}  // namespace bridge::replication
