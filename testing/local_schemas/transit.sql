-- Freight forwarding. File and container numbers are unique, as in the
-- application; `notes` is one of its own columns that the bridge never lists.
CREATE TABLE transit_clients (
  id INTEGER PRIMARY KEY,
  code_client TEXT UNIQUE,
  raison_sociale TEXT,
  contact_nom TEXT,
  telephone TEXT,
  email TEXT,
  adresse TEXT,
  ville TEXT
);

CREATE TABLE transit_dossiers (
  id INTEGER PRIMARY KEY,
  numero_dossier TEXT UNIQUE,
  client_id INTEGER,
  description_marchandise TEXT,
  statut TEXT,
  date_creation TEXT,
  date_arrivee_prevue TEXT,
  valeur_marchandise REAL,
  port_embarquement TEXT,
  port_debarquement TEXT,
  mode_transport TEXT,
  notes TEXT DEFAULT 'locale'
);

CREATE TABLE transit_conteneurs (
  id INTEGER PRIMARY KEY,
  numero_conteneur TEXT UNIQUE,
  type_conteneur TEXT,
  statut TEXT,
  dossier_id INTEGER,
  date_arrivee TEXT,
  date_embarquement TEXT,
  port_decharge TEXT,
  poids REAL
);
