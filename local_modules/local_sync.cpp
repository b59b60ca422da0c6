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

std::vector<Json> dossier_row(const Json& r) {
  return {local_id(r),
          marked(text_field(r, "numero_dossier")),
          local_reference(r, "client_id"),
          text_field(r, "description"),
          text_field(r, "statut"),
          text_field(r, "date_creation"),
          text_field(r, "date_echeance"),
          number_field(r, "valeur_marchandise"),
          text_field(r, "port_depart"),
          text_field(r, "port_destination"),
          text_field(r, "transporteur")};
}

std::vector<Json> conteneur_row(const Json& r) {
  return {local_id(r),
          text_field(r, "numero_conteneur"),
          text_field(r, "type_conteneur"),
          text_field(r, "statut"),
          local_reference(r, "dossier_id"),
          text_field(r, "date_arrivee"),
          text_field(r, "date_depart"),
          text_field(r, "emplacement"),
          number_field(r, "poids")};
}

std::vector<Json> client_row(const Json& r) {
  const Json& entreprise = member(r, "entreprise");
  return {local_id(r),
          marked(member(r, "id")),
          is_set(entreprise) ? entreprise : text_field(r, "nom"),
          text_field(r, "prenom"),
          text_field(r, "telephone"),
          text_field(r, "email"),
          text_field(r, "adresse"),
          text_field(r, "ville")};
}

std::vector<Json> mission_row(const Json& r) {
  // Vehicles and drivers are the applications' own rows: their ids stay as sent.
  return {local_id(r),
          marked(member(r, "id")),
          field(r, "vehicule_id", nullptr),
          field(r, "conducteur_id", nullptr),
          text_field(r, "statut"),
          text_field(r, "lieu_depart"),
          text_field(r, "lieu_arrivee"),
          text_field(r, "date_debut"),
          text_field(r, "date_fin"),
          text_field(r, "date_fin_reelle"),
          number_field(r, "distance_km"),
          number_field(r, "km_depart"),
          number_field(r, "km_arrivee"),
          number_field(r, "charge_kg"),
          text_field(r, "client"),
          text_field(r, "notes")};
}

std::vector<Json> equipement_row(const Json& r) {
  return {local_id(r),
          marked(member(r, "id")),
          text_field(r, "nom"),
          text_field(r, "reference"),
          text_field(r, "categorie"),
          text_field(r, "statut"),
          text_field(r, "date_mise_en_service"),
          text_field(r, "localisation"),
          number_field(r, "valeur_acquisition")};
}

std::vector<Json> intervention_row(const Json& r) {
  return {local_id(r),
          marked(member(r, "id")),
          local_reference(r, "equipement_id"),
          text_field(r, "type_intervention"),
          text_field(r, "description"),
          text_field(r, "statut"),
          text_field(r, "date_planifiee"),
          text_field(r, "date_realisation"),
          text_field(r, "technicien"),
          number_field(r, "duree_heures"),
          number_field(r, "cout"),
          field(r, "priorite", "normale")};
}

std::vector<Json> certification_row(const Json& r) {
  const Json& montant = member(r, "montant_ht");
  const double amount = is_set(montant) ? read_number(montant) : 0.0;
  // No rate given means the standard 18 %; a rate sent empty means none.
  const auto rate_it = r.find("taux_tva");
  double rate = 18.0;
  if (rate_it != r.end()) rate = is_set(*rate_it) ? read_number(*rate_it) : 0.0;
  return {local_id(r),
          text_field(r, "do_piece"),
          text_field(r, "client"),
          number_field(r, "montant_ht"),
          amount * rate / 100,
          amount * (1 + rate / 100),
          text_field(r, "statut"),
          text_field(r, "fne_reference"),
          text_field(r, "certified_at"),
          text_field(r, "created_at")};
}

const SyncMapping kDossiers{
    _transit_db,
    {"transit_dossiers",
     {"id", "numero_dossier", "client_id", "description_marchandise", "statut", "date_creation",
      "date_arrivee_prevue", "valeur_marchandise", "port_embarquement", "port_debarquement",
      "mode_transport"}},
    dossier_row};
const SyncMapping kConteneurs{_transit_db,
                              {"transit_conteneurs",
                               {"id", "numero_conteneur", "type_conteneur", "statut", "dossier_id",
                                "date_arrivee", "date_embarquement", "port_decharge", "poids"}},
                              conteneur_row};
const SyncMapping kClients{_transit_db,
                           {"transit_clients",
                            {"id", "code_client", "raison_sociale", "contact_nom", "telephone",
                             "email", "adresse", "ville"}},
                           client_row};
const SyncMapping kMissions{
    [] { return _camions_db(); },
    {"camions_missions",
     {"id", "numero_mission", "vehicule_id", "conducteur_id", "statut", "lieu_depart",
      "lieu_arrivee", "date_debut", "date_fin_prevue", "date_fin_reelle", "distance_km",
      "km_depart", "km_arrivee", "charge_kg", "client", "notes"}},
    mission_row};
const SyncMapping kEquipements{_gmao_db,
                               {"equipements",
                                {"id", "code", "nom", "numero_serie", "categorie", "statut",
                                 "date_mise_service", "localisation", "valeur_acquisition"}},
                               equipement_row};
const SyncMapping kInterventions{
    _gmao_db,
    {"ordres_travail",
     {"id", "numero", "equipement_id", "type_maintenance", "description", "statut", "date_prevue",
      "date_fin", "technicien_assigne", "temps_passe_heures", "cout_total", "priorite"}},
    intervention_row};
const SyncMapping kCertifications{
    _fne_db,
    {"fne_certifications",
     {"id", "do_piece", "client", "total_ht", "total_tva", "total_ttc", "status", "fne_reference",
      "certified_at", "created_at"}},
    certification_row};

Json sync(const SyncMapping& mapping, const Json& params) {
  const Json& payload = member(params, "payload");
  if (!is_set(payload)) return Json{{"success", true}, {"synced", 0}};
  const auto rows = build_sync_rows(mapping, payload);
  return _sqlite_batch_upsert(mapping.database(), mapping.target, rows);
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
    rows.push_back(mapping.build_row(record));
  }
  return rows;
}

void register_local_sync_writes(RouteTables& tables) {
  using Handler = Json (*)(const std::string&, const Json&);
  const std::pair<const char*, Handler> routes[] = {
      {"local/sync/transit/dossiers", _w_sync_transit_dossiers},
      {"local/sync/transit/conteneurs", _w_sync_transit_conteneurs},
      {"local/sync/transit/clients", _w_sync_transit_clients},
      {"local/sync/camions/missions", _w_sync_camions_missions},
      {"local/sync/gmao/equipements", _w_sync_gmao_equipements},
      {"local/sync/gmao/interventions", _w_sync_gmao_interventions},
      {"local/sync/fne/certifications", _w_sync_fne_certifications},
  };
  for (const auto& [endpoint, handler] : routes) {
    tables.writes.push_back(
        {endpoint, [handler = handler](const BridgeContext&, const std::string& method,
                                       const Json& params) { return handler(method, params); }});
  }
}

}  // namespace bridge::local
