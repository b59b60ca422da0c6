-- Maintenance: equipment and work orders.
CREATE TABLE equipements (
  id INTEGER PRIMARY KEY,
  code TEXT UNIQUE,
  nom TEXT,
  numero_serie TEXT,
  categorie TEXT,
  statut TEXT,
  date_mise_service TEXT,
  localisation TEXT,
  valeur_acquisition REAL
);

CREATE TABLE ordres_travail (
  id INTEGER PRIMARY KEY,
  numero TEXT UNIQUE,
  equipement_id INTEGER,
  type_maintenance TEXT,
  description TEXT,
  statut TEXT,
  date_prevue TEXT,
  date_fin TEXT,
  technicien_assigne TEXT,
  temps_passe_heures REAL,
  cout_total REAL,
  priorite TEXT DEFAULT 'normale'
);
