-- VAT rates and the general accounts they post to.
CREATE TABLE com_comptes_generaux (
  id INTEGER PRIMARY KEY,
  numero TEXT,
  intitule TEXT
);

CREATE TABLE com_tva (
  id INTEGER PRIMARY KEY,
  code TEXT,
  nom TEXT,
  taux REAL,
  compte_vente_id INTEGER,
  compte_achat_id INTEGER,
  actif INTEGER DEFAULT 1
);
