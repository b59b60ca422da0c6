-- Truck fleet. Missions carry both `date_fin` (read back) and
-- `date_fin_prevue` (written by the synchronisation).
CREATE TABLE camions_vehicules (
  id INTEGER PRIMARY KEY,
  immatriculation TEXT,
  marque TEXT,
  modele TEXT,
  statut_vehicule TEXT,
  type_vehicule TEXT,
  traceur_gps_id TEXT,
  km_actuel REAL,
  type_carburant TEXT,
  actif INTEGER DEFAULT 1,
  notes TEXT,
  updated_at TEXT
);

CREATE TABLE camions_missions (
  id INTEGER PRIMARY KEY,
  numero_mission TEXT,
  vehicule_id INTEGER,
  conducteur_id INTEGER,
  statut TEXT,
  lieu_depart TEXT,
  lieu_arrivee TEXT,
  date_debut TEXT,
  date_fin TEXT,
  date_fin_prevue TEXT,
  date_fin_reelle TEXT,
  distance_km REAL,
  km_depart REAL,
  km_arrivee REAL,
  charge_kg REAL,
  client TEXT,
  notes TEXT
);

CREATE TABLE camions_incidents (
  id INTEGER PRIMARY KEY,
  vehicule_id INTEGER,
  conducteur_id INTEGER,
  type_incident TEXT,
  description TEXT,
  gravite TEXT,
  statut TEXT,
  date_incident TEXT,
  lieu TEXT,
  cout_reel REAL,
  cout_estime REAL,
  notes TEXT
);

CREATE TABLE camions_positions_gps (
  id INTEGER PRIMARY KEY,
  vehicule_id INTEGER,
  latitude REAL,
  longitude REAL,
  altitude REAL,
  vitesse REAL,
  cap REAL,
  timestamp TEXT,
  adresse TEXT
);
