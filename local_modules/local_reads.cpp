#include "local_modules/local_reads.hpp"

#include "local_modules/fne_logo.hpp"
#include "local_modules/gates.hpp"
#include "local_modules/local_paths.hpp"
#include "local_modules/local_sqlite.hpp"
#include "reads/query_conventions.hpp"
#include "runtime/core/values.hpp"

#include <string>
#include <vector>

namespace bridge::local {

namespace {

using reads::_safe_int;

// WHERE conditions of a local read and their bound values, in step. The
// conditions are fixed SQL; request values only ever travel as values.
struct Where {
  std::vector<std::string> conditions;
  std::vector<Json> values;

  void equals(const char* column, const Json& value) {
    conditions.push_back(std::string(column) + " = ?");
    values.push_back(value);
  }
  // The value anywhere in one of the columns (LIKE is ASCII case-insensitive).
  void contains(std::initializer_list<const char*> columns, const Json& value) {
    std::string any;
    for (const char* column : columns) {
      any += (any.empty() ? "(" : " OR ") + std::string(column) + " LIKE ?";
      values.push_back("%" + to_text(value) + "%");
    }
    conditions.push_back(any + ")");
  }
  std::string sql() const {
    std::string out;
    for (const std::string& condition : conditions) {
      out += (out.empty() ? " WHERE " : " AND ") + condition;
    }
    return out;
  }
};

// Runs `select` + filters + `order` + "LIMIT ?", the limit bound last.
Json limited(const std::string& db, const std::string& select, Where where,
             const std::string& order, std::int64_t limit) {
  where.values.emplace_back(limit);
  return _sqlite_exec(db, select + where.sql() + " " + order + " LIMIT ?", where.values);
}

std::int64_t limit_param(const Json& params, std::int64_t fallback) {
  return _safe_int(member(params, "limit"), fallback);
}

// The platform's status words, mapped to those the FNE application stores.
Json fne_status(const Json& statut) {
  const std::string text = to_text(statut);
  if (text == "certifiee") return "certified";
  if (text == "en_attente") return "pending";
  if (text == "erreur" || text == "rejetee") return "error";
  return statut;
}

// clang-format off
Json _sq_fne_certifications(const Json& params) {
  Where where;
  if (is_set(params, "statut")) where.equals("status", fne_status(member(params, "statut")));
  if (is_set(params, "search")) {
    where.contains({"do_piece", "client", "fne_reference"}, member(params, "search"));
  }
  return limited(_fne_db(), R"(
    SELECT id, do_piece AS numero_facture, created_at AS date_facture, client,
           total_ttc AS montant_ttc, total_ht, total_tva, status AS statut, status,
           fne_reference AS code_mecef, fne_reference, fne_token, fne_invoice_id,
           qr_code_url AS qr_code_data, certified_at AS date_certification, certified_at,
           error_message AS message_erreur, error_message, template, payment_method,
           invoice_type, do_type, parent_piece, client_name, client_ncc, client_address,
           balance_sticker_after, request_json, response_json
    FROM fne_certifications)",
      where, "ORDER BY COALESCE(NULLIF(certified_at, ''), created_at) DESC",
      limit_param(params, 100));
}

Json _sq_fne_config(const Json& /*params*/) {
  return _sqlite_exec(_fne_db(), R"(
    SELECT ncc AS ifu, ncc, api_key, company_name AS nom_entreprise, company_name,
           establishment, point_of_sale, address AS adresse, address, tel AS telephone, tel,
           mail AS email, mail, url_test, url_prod, environment, regime_imposition,
           centre_impots, balance_sticker AS nb_factures_certifiees, balance_sticker,
           updated_at AS derniere_certification, rccm, bank_refs, logo_path, fne_logo_path,
           auto_currency_from_db, currency_map_json, payment_map_json, zero_vat_default_code,
           gov_keywords, client_fallback_name, client_fallback_phone, client_fallback_email,
           show_sage_reference, rounding_qty_decimals, rounding_amount_decimals,
           enable_line_fallback_types, force_template, default_payment_method
    FROM fne_config
    LIMIT 1)");
}

Json _sq_fne_dashboard(const Json& /*params*/) {
  return _sqlite_exec(_fne_db(), R"(
    SELECT COUNT(*) AS total,
           COALESCE(SUM(status = 'certified'), 0) AS certifiees,
           COALESCE(SUM(status = 'error'), 0) AS erreurs,
           COALESCE(SUM(status = 'pending'), 0) AS en_attente,
           COALESCE(SUM(CASE WHEN status = 'certified' THEN total_ttc END), 0) AS montant_certifie,
           COALESCE(SUM(CASE WHEN status = 'certified' THEN total_ht END), 0) AS montant_ht_certifie,
           (SELECT balance_sticker FROM fne_config LIMIT 1) AS balance_sticker,
           MAX(CASE WHEN status = 'certified' THEN certified_at END) AS derniere_certification,
           COALESCE(SUM(fne_reference IS NOT NULL AND fne_reference <> ''), 0) AS avec_qr
    FROM fne_certifications)");
}

Json _sq_transit_dossiers(const Json& params) {
  Where where;
  if (is_set(params, "statut")) where.equals("d.statut", member(params, "statut"));
  if (is_set(params, "search")) {
    where.contains({"d.numero_dossier", "c.raison_sociale", "d.description_marchandise"},
                   member(params, "search"));
  }
  return limited(_transit_db(), R"(
    SELECT d.id, d.numero_dossier, COALESCE(c.raison_sociale, '') AS client,
           d.description_marchandise AS description, d.statut, d.date_creation,
           d.date_arrivee_prevue AS date_echeance, d.valeur_marchandise,
           d.port_embarquement AS port_depart, d.port_debarquement AS port_destination,
           d.mode_transport AS transporteur
    FROM transit_dossiers d
    LEFT JOIN transit_clients c ON c.id = d.client_id)",
      where, "ORDER BY d.date_creation DESC", limit_param(params, 100));
}

Json _sq_transit_conteneurs(const Json& params) {
  // id descending: the applications' own containers (positive ids) first.
  return limited(_transit_db(), R"(
    SELECT id, numero_conteneur, type_conteneur, statut, dossier_id, date_arrivee,
           date_embarquement AS date_depart, port_decharge AS emplacement, poids,
           NULL AS volume
    FROM transit_conteneurs)",
      {}, "ORDER BY id DESC", limit_param(params, 100));
}

Json _sq_transit_clients(const Json& params) {
  return limited(_transit_db(), R"(
    SELECT id, code_client, raison_sociale AS nom, contact_nom AS prenom,
           raison_sociale AS entreprise, telephone, email, adresse, ville
    FROM transit_clients)",
      {}, "ORDER BY raison_sociale", limit_param(params, 200));
}

Json _sq_camions_vehicules(const Json& params) {
  Where where;
  if (is_set(params, "statut")) {
    where.equals("statut_vehicule", member(params, "statut"));
  } else {
    where.conditions.emplace_back("actif = 1");
  }
  return limited(_camions_db(), R"(
    SELECT id, immatriculation, marque, modele, statut_vehicule AS statut, type_vehicule,
           traceur_gps_id AS device_id, km_actuel AS kilometrage, type_carburant AS carburant,
           actif, notes, updated_at
    FROM camions_vehicules)",
      where, "ORDER BY immatriculation", limit_param(params, 200));
}

Json _sq_camions_missions(const Json& params) {
  Where where;
  if (is_set(params, "statut")) where.equals("statut", member(params, "statut"));
  return limited(_camions_db(), R"(
    SELECT id, vehicule_id, conducteur_id, statut, lieu_depart AS point_depart,
           lieu_arrivee AS point_arrivee, date_debut, date_fin, date_fin_reelle, distance_km,
           km_depart, km_arrivee, charge_kg, client, notes
    FROM camions_missions)",
      where, "ORDER BY date_debut DESC", limit_param(params, 100));
}

Json _sq_camions_incidents(const Json& params) {
  return limited(_camions_db(), R"(
    SELECT id, vehicule_id, conducteur_id, type_incident, description, gravite, statut,
           date_incident, lieu, COALESCE(cout_reel, cout_estime, 0) AS cout_reparation, notes
    FROM camions_incidents)",
      {}, "ORDER BY date_incident DESC", limit_param(params, 50));
}

Json _sq_camions_positions(const Json& params) {
  Where where;
  if (is_set(params, "vehicule_id")) {
    where.equals("p.vehicule_id", read_int(member(params, "vehicule_id")));
  }
  return limited(_camions_db(), R"(
    SELECT p.id, p.vehicule_id, v.immatriculation, v.marque, p.latitude, p.longitude,
           p.altitude, p.vitesse, p.cap AS direction, p.timestamp, p.adresse
    FROM camions_positions_gps p
    LEFT JOIN camions_vehicules v ON v.id = p.vehicule_id)",
      where, "ORDER BY p.timestamp DESC", limit_param(params, 500));
}

Json _sq_gmao_interventions(const Json& params) {
  Where where;
  if (is_set(params, "statut")) where.equals("statut", member(params, "statut"));
  return limited(_gmao_db(), R"(
    SELECT id, equipement_id, type_maintenance AS type_intervention, description, statut,
           date_prevue AS date_planifiee, date_fin AS date_realisation,
           technicien_assigne AS technicien, temps_passe_heures AS duree_heures,
           cout_total AS cout, priorite
    FROM ordres_travail)",
      where, "ORDER BY date_prevue DESC", limit_param(params, 100));
}

Json _sq_gmao_equipements(const Json& /*params*/) {
  return _sqlite_exec(_gmao_db(), R"(
    SELECT id, nom, code AS reference, categorie, statut,
           date_mise_service AS date_mise_en_service, localisation, valeur_acquisition
    FROM equipements
    ORDER BY nom
    LIMIT 200)");
}

Json _sq_tva_comptes(const Json& /*params*/) {
  return _sqlite_exec(_tva_db(), R"(
    SELECT t.id, t.code, t.nom AS libelle, t.taux, vente.numero AS compte_collecte,
           achat.numero AS compte_deductible, t.actif
    FROM com_tva t
    LEFT JOIN com_comptes_generaux vente ON vente.id = t.compte_vente_id
    LEFT JOIN com_comptes_generaux achat ON achat.id = t.compte_achat_id
    ORDER BY t.code)");
}
// clang-format on

// Liveness of the local side: touches no database, so it answers even when
// none exists yet.
Json _sq_ping(const Json& /*params*/) {
  return Json::array(
      {Json{{"status", "ok"}, {"source", "local_sqlite"}, {"timestamp", iso_timestamp_now()}}});
}

}  // namespace

void register_local_reads(RouteTables& tables) {
  using Handler = Json (*)(const Json&);
  const std::pair<const char*, Handler> routes[] = {
      {"local/fne/certifications", _sq_fne_certifications},
      {"local/fne/config", _sq_fne_config},
      {"local/fne/dashboard", _sq_fne_dashboard},
      {"local/fne/logo", _sq_fne_logo},
      {"local/transit/dossiers", _sq_transit_dossiers},
      {"local/transit/conteneurs", _sq_transit_conteneurs},
      {"local/transit/clients", _sq_transit_clients},
      {"local/camions/vehicules", _sq_camions_vehicules},
      {"local/camions/missions", _sq_camions_missions},
      {"local/camions/incidents", _sq_camions_incidents},
      {"local/camions/positions", _sq_camions_positions},
      {"local/gmao/interventions", _sq_gmao_interventions},
      {"local/gmao/equipements", _sq_gmao_equipements},
      {"local/gmao/gates", _sq_gmao_gates},
      {"local/tva/comptes", _sq_tva_comptes},
      {"local/ping", _sq_ping},
  };
  for (const auto& [endpoint, handler] : routes) {
    tables.reads.push_back(
        {endpoint, [handler = handler](const BridgeContext&, const Json& params) {
           return handler(params);
         }});
  }
}

}  // namespace bridge::local
