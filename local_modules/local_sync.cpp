#include "local_modules/local_sync.hpp"

#include "local_modules/local_paths.hpp"
#include "runtime/core/values.hpp"

namespace bridge::local {

namespace {

// The record's value for `key` as received (a null included), or `fallback`
// when the key is absent.
Json field(const Json& record, const char* key, Json fallback) {
  const auto it = record.find(key);
  return it != record.end() ? *it : fallback;
}

Json text_field(const Json& record, const char* key) { return field(record, key, ""); }
Json number_field(const Json& record, const char* key) { return field(record, key, 0); }

// "VPS-" marks platform records in the applications' human-readable numbers.
Json marked(const Json& value) { return "VPS-" + to_text(value); }

Json local_id(const Json& record) { return _sync_local_id(member(record, "id")); }

// A reference to another synchronised record, or null when the record has none.
Json local_reference(const Json& record, const char* key) {
  const Json& value = member(record, key);
  return is_set(value) ? Json(_sync_local_id(value)) : Json(nullptr);
}

// "VPS-" and the record's id: the human-readable number of a platform record.
Json marked_id(const Json& r) { return marked(member(r, "id")); }

// Each target column beside the value a platform record gives it.
const SyncMapping kDossiers{
    _transit_db,
    "transit_dossiers",
    {{"id", local_id},
     {"numero_dossier", [](const Json& r) { return marked(text_field(r, "numero_dossier")); }},
     {"client_id", [](const Json& r) { return local_reference(r, "client_id"); }},
     {"description_marchandise", [](const Json& r) { return text_field(r, "description"); }},
     {"statut", [](const Json& r) { return text_field(r, "statut"); }},
     {"date_creation", [](const Json& r) { return text_field(r, "date_creation"); }},
     {"date_arrivee_prevue", [](const Json& r) { return text_field(r, "date_echeance"); }},
     {"valeur_marchandise", [](const Json& r) { return number_field(r, "valeur_marchandise"); }},
     {"port_embarquement", [](const Json& r) { return text_field(r, "port_depart"); }},
     {"port_debarquement", [](const Json& r) { return text_field(r, "port_destination"); }},
     {"mode_transport", [](const Json& r) { return text_field(r, "transporteur"); }}}};

const SyncMapping kConteneurs{
    _transit_db,
    "transit_conteneurs",
    {{"id", local_id},
     {"numero_conteneur", [](const Json& r) { return text_field(r, "numero_conteneur"); }},
     {"type_conteneur", [](const Json& r) { return text_field(r, "type_conteneur"); }},
     {"statut", [](const Json& r) { return text_field(r, "statut"); }},
     {"dossier_id", [](const Json& r) { return local_reference(r, "dossier_id"); }},
     {"date_arrivee", [](const Json& r) { return text_field(r, "date_arrivee"); }},
     {"date_embarquement", [](const Json& r) { return text_field(r, "date_depart"); }},
     {"port_decharge", [](const Json& r) { return text_field(r, "emplacement"); }},
     {"poids", [](const Json& r) { return number_field(r, "poids"); }}}};

const SyncMapping kClients{_transit_db,
                           "transit_clients",
                           {{"id", local_id},
                            {"code_client", marked_id},
                            {"raison_sociale",
                             [](const Json& r) {
                               const Json& entreprise = member(r, "entreprise");
                               return is_set(entreprise) ? entreprise : text_field(r, "nom");
                             }},
                            {"contact_nom", [](const Json& r) { return text_field(r, "prenom"); }},
                            {"telephone", [](const Json& r) { return text_field(r, "telephone"); }},
                            {"email", [](const Json& r) { return text_field(r, "email"); }},
                            {"adresse", [](const Json& r) { return text_field(r, "adresse"); }},
                            {"ville", [](const Json& r) { return text_field(r, "ville"); }}}};

// Vehicles and drivers are the applications' own rows: their ids stay as sent.
const SyncMapping kMissions{
    [] { return _camions_db(); },
    "camions_missions",
    {{"id", local_id},
     {"numero_mission", marked_id},
     {"vehicule_id", [](const Json& r) { return field(r, "vehicule_id", nullptr); }},
     {"conducteur_id", [](const Json& r) { return field(r, "conducteur_id", nullptr); }},
     {"statut", [](const Json& r) { return text_field(r, "statut"); }},
     {"lieu_depart", [](const Json& r) { return text_field(r, "lieu_depart"); }},
     {"lieu_arrivee", [](const Json& r) { return text_field(r, "lieu_arrivee"); }},
     {"date_debut", [](const Json& r) { return text_field(r, "date_debut"); }},
     {"date_fin_prevue", [](const Json& r) { return text_field(r, "date_fin"); }},
     {"date_fin_reelle", [](const Json& r) { return text_field(r, "date_fin_reelle"); }},
     {"distance_km", [](const Json& r) { return number_field(r, "distance_km"); }},
     {"km_depart", [](const Json& r) { return number_field(r, "km_depart"); }},
     {"km_arrivee", [](const Json& r) { return number_field(r, "km_arrivee"); }},
     {"charge_kg", [](const Json& r) { return number_field(r, "charge_kg"); }},
     {"client", [](const Json& r) { return text_field(r, "client"); }},
     {"notes", [](const Json& r) { return text_field(r, "notes"); }}}};

const SyncMapping kEquipements{
    _gmao_db,
    "equipements",
    {{"id", local_id},
     {"code", marked_id},
     {"nom", [](const Json& r) { return text_field(r, "nom"); }},
     {"numero_serie", [](const Json& r) { return text_field(r, "reference"); }},
     {"categorie", [](const Json& r) { return text_field(r, "categorie"); }},
     {"statut", [](const Json& r) { return text_field(r, "statut"); }},
     {"date_mise_service", [](const Json& r) { return text_field(r, "date_mise_en_service"); }},
     {"localisation", [](const Json& r) { return text_field(r, "localisation"); }},
     {"valeur_acquisition", [](const Json& r) { return number_field(r, "valeur_acquisition"); }}}};

const SyncMapping kInterventions{
    _gmao_db,
    "ordres_travail",
    {{"id", local_id},
     {"numero", marked_id},
     {"equipement_id", [](const Json& r) { return local_reference(r, "equipement_id"); }},
     {"type_maintenance", [](const Json& r) { return text_field(r, "type_intervention"); }},
     {"description", [](const Json& r) { return text_field(r, "description"); }},
     {"statut", [](const Json& r) { return text_field(r, "statut"); }},
     {"date_prevue", [](const Json& r) { return text_field(r, "date_planifiee"); }},
     {"date_fin", [](const Json& r) { return text_field(r, "date_realisation"); }},
     {"technicien_assigne", [](const Json& r) { return text_field(r, "technicien"); }},
     {"temps_passe_heures", [](const Json& r) { return number_field(r, "duree_heures"); }},
     {"cout_total", [](const Json& r) { return number_field(r, "cout"); }},
     {"priorite", [](const Json& r) { return field(r, "priorite", "normale"); }}}};

// No rate given means the standard 18 %; a rate sent empty means none.
double certification_rate(const Json& r) {
  const auto rate = r.find("taux_tva");
  if (rate == r.end()) return 18.0;
  return is_set(*rate) ? read_number(*rate) : 0.0;
}

double certification_amount(const Json& r) {
  const Json& montant = member(r, "montant_ht");
  return is_set(montant) ? read_number(montant) : 0.0;
}

const SyncMapping kCertifications{
    _fne_db,
    "fne_certifications",
    {{"id", local_id},
     {"do_piece", [](const Json& r) { return text_field(r, "do_piece"); }},
     {"client", [](const Json& r) { return text_field(r, "client"); }},
     {"total_ht", [](const Json& r) { return number_field(r, "montant_ht"); }},
     {"total_tva",
      [](const Json& r) { return Json(certification_amount(r) * certification_rate(r) / 100); }},
     {"total_ttc",
      [](const Json& r) {
        return Json(certification_amount(r) * (1 + certification_rate(r) / 100));
      }},
     {"status", [](const Json& r) { return text_field(r, "statut"); }},
     {"fne_reference", [](const Json& r) { return text_field(r, "fne_reference"); }},
     {"certified_at", [](const Json& r) { return text_field(r, "certified_at"); }},
     {"created_at", [](const Json& r) { return text_field(r, "created_at"); }}}};

Json sync(const SyncMapping& mapping, const Json& params) {
  const Json& payload = member(params, "payload");
  if (!is_set(payload)) return Json{{"success", true}, {"synced", 0}};
  const auto rows = build_sync_rows(mapping, payload);
  return _sqlite_batch_upsert(mapping.database(), mapping.target(), rows);
}

// The method is not examined: POST, PUT and DELETE all merge the records.
Json _w_sync_transit_dossiers(const std::string&, const Json& params) {
  return sync(kDossiers, params);
}
Json _w_sync_transit_conteneurs(const std::string&, const Json& params) {
  return sync(kConteneurs, params);
}
Json _w_sync_transit_clients(const std::string&, const Json& params) {
  return sync(kClients, params);
}
Json _w_sync_camions_missions(const std::string&, const Json& params) {
  return sync(kMissions, params);
}
Json _w_sync_gmao_equipements(const std::string&, const Json& params) {
  return sync(kEquipements, params);
}
Json _w_sync_gmao_interventions(const std::string&, const Json& params) {
  return sync(kInterventions, params);
}
Json _w_sync_fne_certifications(const std::string&, const Json& params) {
  return sync(kCertifications, params);
}

}  // namespace

std::int64_t _sync_local_id(const Json& value) {
  const std::int64_t id = read_int(value);
  if (id == 0) throw BridgeError("Identifiant VPS nul");
  return id < 0 ? id : -id;  // also safe for the most negative value
}

const SyncMapping& transit_dossiers_mapping() { return kDossiers; }

std::vector<std::vector<Json>> build_sync_rows(const SyncMapping& mapping, const Json& payload) {
  if (!payload.is_array()) throw BridgeError("payload doit être une liste d'enregistrements");
  std::vector<std::vector<Json>> rows;
  rows.reserve(payload.size());
  for (const Json& record : payload) {
    if (!record.is_object()) {
      throw BridgeError("payload doit être une liste d'enregistrements (objets JSON)");
    }
    rows.push_back(mapping.row(record));
  }
  return rows;
}

SyncMapping::SyncMapping(std::string (*db)(), std::string_view table,
                         std::initializer_list<SyncColumn> columns)
    : database(db), table_(table), columns_(columns) {}

UpsertTarget SyncMapping::target() const {
  UpsertTarget target{table_, {}};
  for (const SyncColumn& column : columns_) target.columns.emplace_back(column.name);
  return target;
}

std::vector<Json> SyncMapping::row(const Json& record) const {
  std::vector<Json> values;
  values.reserve(columns_.size());
  for (const SyncColumn& column : columns_) values.push_back(column.value(record));
  return values;
}

void register_local_sync_writes(RouteTables& tables) {
  tables.add_writes({
      {"local/sync/transit/dossiers", _w_sync_transit_dossiers},
      {"local/sync/transit/conteneurs", _w_sync_transit_conteneurs},
      {"local/sync/transit/clients", _w_sync_transit_clients},
      {"local/sync/camions/missions", _w_sync_camions_missions},
      {"local/sync/gmao/equipements", _w_sync_gmao_equipements},
      {"local/sync/gmao/interventions", _w_sync_gmao_interventions},
      {"local/sync/fne/certifications", _w_sync_fne_certifications},
  });
}

}  // namespace bridge::local
