-- Demo data for the Sage 100 schema of sage_schema.sql.
--
-- A small distribution company in Abidjan: ten articles in five families, stock in
-- two depots, customers and suppliers, sales and purchase documents with their lines
-- over the eighteen months before the reference date, payments and their allocation,
-- accounting entries, till data and the company file.
--
-- Reference date: 2026-06-15. Every date is written relative to it (the latest
-- documents are dated that day); tests pin the stand-in clock to it
-- (SQLSERVER_STANDIN_NOW). Dates are written with CONVERT style 120 so that no
-- DATEFORMAT setting changes how they are read. An empty Sage date is 1900-01-01.
--
-- Plain INSERT statements, one per batch, batches separated by lines holding only GO.
-- Row counts per table (checked by the schema test):
--   F_AFFICHEURCAISSE  3
--   F_ARTCOMPTA        30
--   F_ARTICLE          10
--   F_ARTSTOCK         14
--   F_CAISSE           2
--   F_CAISSECAISSIER   3
--   F_CAISSETOTAL      5
--   F_CLAVIER          5
--   F_COLLABORATEUR    6
--   F_COMPTEA          5
--   F_COMPTEG          23
--   F_COMPTET          12
--   F_COMPTETINFOS     5
--   F_CONDITION        2
--   F_CREGLEMENT       61
--   F_DEPOT            2
--   F_DOCENTETE        94
--   F_DOCENTETEINFOS   3
--   F_DOCENTETETEXT    1
--   F_DOCLIGNE         208
--   F_DOCLIGNEINFOS    1
--   F_DOCLIGNETEXT     1
--   F_DOCREGL          68
--   F_ECRITUREA        4
--   F_ECRITUREC        292
--   F_ENUMDOC          11
--   F_FAMILLE          5
--   F_JOURNAUX         6
--   F_JOURNAUXA        2
--   F_LIGNEARCHIVE     11
--   F_NOMENCLAT        2
--   F_REGLEARCHIVE     8
--   F_REGLECH          61
--   F_TAXE             5
--   F_TICKETARCHIVE    7
--   P_COMMUNICATION    1
--   P_DOSSIER          1
--   P_INTERROCAISSE    1
--   P_SCDCLAVIER       2
--   P_SCDREGLEMENT     5
--   P_UNITE            5
--   cbSysLibre         1

-- Article families (HYGIENE has no article).
INSERT INTO F_FAMILLE (FA_CodeFamille, FA_Type, FA_Intitule, FA_UniteVen, FA_SuiviStock) VALUES
  ('BOISSONS', 0, 'Boissons', 1, 1),
  ('ALIMENT', 0, 'Alimentation', 1, 1),
  ('ENTRETIEN', 0, 'Produits d''entretien', 1, 1),
  ('SERVICES', 0, 'Prestations de services', 1, 0),
  ('HYGIENE', 0, N'Hygiène et beauté', 1, 1)
GO

-- Sales units, referenced by AR_UniteVen.
INSERT INTO P_UNITE (cbIndice, U_Intitule, U_NbUnite) VALUES
  (1, N'Pièce', 1),
  (2, 'Sac', 1),
  (3, 'Carton', 12),
  (4, 'Litre', 1),
  (5, 'Heure', 1)
GO

-- Articles: ENT002 is put to sleep, KIT001 is a bill of materials, SRV001 is priced including VAT.
INSERT INTO F_ARTICLE (AR_Ref, AR_Design, FA_CodeFamille, AR_Type, AR_Nomencl, AR_UniteVen, AR_PrixAch, AR_PrixVen, AR_PrixTTC, AR_SuiviStock, AR_PoidsNet, AR_PoidsBrut, AR_CodeBarre, AR_Sommeil, AR_DateCreation) VALUES
  ('BOI001', N'Eau minérale 1,5 L', 'BOISSONS', 0, 0, 1, 250, 400, 0, 1, 1.6, 1.6, '6181234500011', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('BOI002', 'Jus d''orange 1 L', 'BOISSONS', 0, 0, 1, 600, 1000, 0, 1, 1.1, 1.1, '6181234500028', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('BOI003', 'Soda cola 33 cl', 'BOISSONS', 0, 0, 1, 200, 350, 0, 1, 0.35, 0.35, '6181234500035', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('ALI001', N'Riz parfumé 5 kg', 'ALIMENT', 0, 0, 2, 3500, 4500, 0, 1, 5, 5, '6181234500042', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('ALI002', N'Huile végétale 1 L', 'ALIMENT', 0, 0, 4, 1200, 1600, 0, 1, 0.92, 0.92, '6181234500059', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('ALI003', 'Sucre en morceaux 1 kg', 'ALIMENT', 0, 0, 1, 700, 1000, 0, 1, 1, 1, '6181234500066', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('ENT001', 'Savon de Marseille 400 g', 'ENTRETIEN', 0, 0, 1, 300, 500, 0, 1, 0.4, 0.4, '6181234500073', 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('ENT002', N'Détergent en poudre 2 kg', 'ENTRETIEN', 0, 0, 1, 1800, 2500, 0, 1, 2, 2, '6181234500080', 1, CONVERT(DATETIME, '2024-11-04', 120)),
  ('KIT001', N'Kit petit-déjeuner', 'ALIMENT', 0, 1, 1, 1300, 1800, 0, 0, 2.1, 2.1, NULL, 0, CONVERT(DATETIME, '2024-11-04', 120)),
  ('SRV001', N'Livraison à domicile', 'SERVICES', 0, 0, 5, 0, 2360, 1, 0, 0, 0, NULL, 0, CONVERT(DATETIME, '2024-11-04', 120))
GO

INSERT INTO F_NOMENCLAT (AR_Ref, NO_RefDet, NO_Qte, NO_Type, NO_Ordre) VALUES
  ('KIT001', 'BOI002', 1, 0, 1),
  ('KIT001', 'ALI003', 1, 0, 2)
GO

INSERT INTO F_CONDITION (AR_Ref, CO_No, CO_Ref, EC_Enumere, EC_Quantite, CO_Principal) VALUES
  ('BOI001', 1, 'BOI001-P6', 'Pack de 6', 6, 1),
  ('BOI003', 2, 'BOI003-C24', 'Carton de 24', 24, 1)
GO

-- Two depots.
INSERT INTO F_DEPOT (DE_No, DE_Intitule, DE_Adresse, DE_CodePostal, DE_Ville, DE_Pays, DE_Principal) VALUES
  (1, N'Dépôt principal', N'Boulevard de la République', '01 BP 100', 'Abidjan', N'Côte d''Ivoire', 1),
  (2, N'Dépôt Yopougon', 'Zone industrielle', '21 BP 200', 'Abidjan', N'Côte d''Ivoire', 0)
GO

-- Stock per article and depot: BOI003 is out of stock in depot 2, ALI002 and BOI002 are below their minimum.
INSERT INTO F_ARTSTOCK (AR_Ref, DE_No, AS_QteSto, AS_QteMini, AS_QteMaxi, AS_MontSto, AS_Principal) VALUES
  ('BOI001', 1, 480, 100, 1000, 120000, 1),
  ('BOI001', 2, 120, 50, 500, 30000, 0),
  ('BOI002', 1, 150, 40, 400, 90000, 1),
  ('BOI002', 2, 35, 40, 400, 21000, 0),
  ('BOI003', 1, 600, 100, 1000, 120000, 1),
  ('BOI003', 2, 0, 50, 500, 0, 0),
  ('ALI001', 1, 80, 20, 200, 280000, 1),
  ('ALI001', 2, 25, 10, 100, 87500, 0),
  ('ALI002', 1, 10, 20, 200, 12000, 1),
  ('ALI002', 2, 60, 20, 200, 72000, 0),
  ('ALI003', 1, 200, 30, 300, 140000, 1),
  ('ENT001', 1, 300, 50, 500, 90000, 1),
  ('ENT001', 2, 90, 20, 200, 27000, 0),
  ('ENT002', 1, 40, 0, 0, 72000, 1)
GO

-- VAT rates: TA_Sens 1 sales, 0 purchases.
INSERT INTO F_TAXE (TA_Code, TA_Intitule, TA_TTaux, TA_Taux, TA_Type, CG_Num, TA_No, TA_NP, TA_Sens) VALUES
  ('C18', N'TVA collectée 18 %', 0, 18, 0, '443100', 1, 0, 1),
  ('C09', N'TVA collectée 9 %', 0, 9, 0, '443200', 2, 0, 1),
  ('C00', N'Exonéré de TVA', 0, 0, 0, '443000', 3, 0, 1),
  ('D18', N'TVA déductible 18 %', 0, 18, 0, '44566', 4, 0, 0),
  ('D09', N'TVA déductible 9 %', 0, 9, 0, '44566', 5, 0, 0)
GO

-- Accounting of articles per type (0 sales, 1 purchases) and accounting category (1 local, 2 export).
INSERT INTO F_ARTCOMPTA (AR_Ref, ACP_Type, ACP_Champ, ACP_ComptaCPT_CompteG, ACP_ComptaCPT_Taxe1) VALUES
  ('BOI001', 0, 1, '701100', 'C18'),
  ('BOI001', 0, 2, '701200', 'C00'),
  ('BOI001', 1, 1, '601001', 'D18'),
  ('BOI002', 0, 1, '701100', 'C18'),
  ('BOI002', 0, 2, '701200', 'C00'),
  ('BOI002', 1, 1, '601001', 'D18'),
  ('BOI003', 0, 1, '701100', 'C18'),
  ('BOI003', 0, 2, '701200', 'C00'),
  ('BOI003', 1, 1, '601001', 'D18'),
  ('ALI001', 0, 1, '701100', 'C00'),
  ('ALI001', 0, 2, '701200', 'C00'),
  ('ALI001', 1, 1, '601001', 'D18'),
  ('ALI002', 0, 1, '701100', 'C09'),
  ('ALI002', 0, 2, '701200', 'C00'),
  ('ALI002', 1, 1, '601001', 'D09'),
  ('ALI003', 0, 1, '701100', 'C18'),
  ('ALI003', 0, 2, '701200', 'C00'),
  ('ALI003', 1, 1, '601001', 'D18'),
  ('ENT001', 0, 1, '701100', 'C18'),
  ('ENT001', 0, 2, '701200', 'C00'),
  ('ENT001', 1, 1, '601001', 'D18'),
  ('ENT002', 0, 1, '701100', 'C18'),
  ('ENT002', 0, 2, '701200', 'C00'),
  ('ENT002', 1, 1, '601001', 'D18'),
  ('KIT001', 0, 1, '701100', 'C18'),
  ('KIT001', 0, 2, '701200', 'C00'),
  ('KIT001', 1, 1, '601001', 'D18'),
  ('SRV001', 0, 1, '706000', 'C18'),
  ('SRV001', 0, 2, '701200', 'C00'),
  ('SRV001', 1, 1, '601001', 'D18')
GO

-- Collaborators: sellers, cashiers, a buyer; Paul N'GUESSAN has left (CO_Sommeil 1).
INSERT INTO F_COLLABORATEUR (CO_No, CO_Nom, CO_Prenom, CO_Fonction, CO_Service, CO_Vendeur, CO_Caissier, CO_Acheteur, CO_Telephone, CO_EMail, CO_TelPortable, CO_Matricule, CO_ChefVentes, CO_NoChefVentes, CO_Sommeil, CO_DateCreation) VALUES
  (1, 'KONE', 'Awa', 'Commerciale', 'Ventes', 1, 0, 0, '0701112233', 'a.kone@demo.ci', '0701112233', 'MAT001', 0, 4, 0, CONVERT(DATETIME, '2024-09-02', 120)),
  (2, 'TRAORE', 'Moussa', 'Caissier', 'Caisse', 0, 1, 0, '0702223344', 'm.traore@demo.ci', '0702223344', 'MAT002', 0, 0, 0, CONVERT(DATETIME, '2024-09-02', 120)),
  (3, 'YAO', 'Serge', 'Acheteur', 'Achats', 0, 0, 1, '0703334455', 's.yao@demo.ci', '0703334455', 'MAT003', 0, 0, 0, CONVERT(DATETIME, '2024-09-02', 120)),
  (4, 'BAMBA', 'Issa', 'Directeur commercial', 'Ventes', 1, 0, 0, '0704445566', 'i.bamba@demo.ci', '0704445566', 'MAT004', 1, 0, 0, CONVERT(DATETIME, '2024-09-02', 120)),
  (5, 'DIALLO', 'Fatou', 'Comptable', N'Comptabilité', 0, 0, 0, '0705556677', 'f.diallo@demo.ci', NULL, 'MAT005', 0, 0, 0, CONVERT(DATETIME, '2024-09-02', 120)),
  (6, 'N''GUESSAN', 'Paul', 'Caissier', 'Caisse', 0, 1, 0, NULL, NULL, NULL, 'MAT006', 0, 0, 1, CONVERT(DATETIME, '2024-09-02', 120))
GO

-- Customers (CT_Type 0) and suppliers (CT_Type 1); CT_Encours is the open amount of their invoices.
INSERT INTO F_COMPTET (CT_Num, CT_Intitule, CT_Type, CG_NumPrinc, CT_Contact, CT_Adresse, CT_CodePostal, CT_Ville, CT_Pays, CT_Identifiant, CT_Siret, CT_Telephone, CT_EMail, CT_Encours, N_CatTarif, N_CatCompta, CO_No, CT_Sommeil, CT_DateCreate) VALUES
  ('CLI001', 'SOCIETE IVOIRIENNE DE DISTRIBUTION', 0, '411000', 'M. Koffi Jean', 'Rue des Jardins, Cocody', '01BP 1234', 'Abidjan', N'Côte d''Ivoire', '1234567A', 'CI-ABJ-2015-B12', '+225 0701020304', 'achats@sid-distribution.ci', 34459.2, 1, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI002', N'Supermarché Le Bon Prix', 0, '411000', 'Mme Ouattara', 'Carrefour Siporex', '21 BP 456', 'Abidjan', N'Côte d''Ivoire', '2345678B', 'CI-ABJ-2018-B34', '+225 0102030405', 'contact@lebonprix.ci', 7080, 1, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI003', 'KOUASSI Amenan', 0, '411000', NULL, N'Cité des Arts, Cocody', NULL, 'Abidjan', N'Côte d''Ivoire', NULL, NULL, '0505060708', NULL, 45612, 1, 1, 4, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI004', 'MINISTERE DE LA SANTE', 0, '411000', 'Service des achats', N'Cité administrative, Plateau', 'BP V 4', 'Abidjan', N'Côte d''Ivoire', '0000123G', NULL, '+225 2720212223', 'achats@sante.gouv.ci', 0, 1, 1, 4, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI005', N'Hôtel Lagune Palace', 0, '411000', 'M. Aka', 'Route de Bassam', 'BP 77', 'Grand-Bassam', N'Côte d''Ivoire', '3456789C', 'CI-GBS-2016-B07', '+225 2721303132', 'reservation@lagunepalace.ci', 47200, 1, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI006', 'Boutique Awa Import', 0, '411000', 'Awa Sylla', N'Marché de Treichville', NULL, 'Abidjan', N'Côte d''Ivoire', NULL, NULL, '0707080910', NULL, 0, 1, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLI007', 'Comptoir Export Sahel', 0, '411000', 'M. Diallo', 'Avenue Kwame Nkrumah', 'BP 9000', 'Ouagadougou', 'Burkina Faso', 'BF00045X', NULL, '+226 25303132', 'import@comptoir-sahel.bf', 4050, 1, 2, 4, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('CLIDIV', 'CLIENTS DIVERS', 0, '411000', NULL, NULL, NULL, 'Abidjan', N'Côte d''Ivoire', NULL, NULL, NULL, NULL, 2360, 1, 1, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('FRS001', 'Brasserie du Golfe', 1, '401000', 'Service commercial', 'Zone portuaire, Vridi', '15 BP 300', 'Abidjan', N'Côte d''Ivoire', '4567890D', 'CI-ABJ-2001-B01', '+225 2721252627', 'ventes@brasseriedugolfe.ci', 64900, 1, 1, 3, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('FRS002', 'Moulins de la Lagune', 1, '401000', N'M. Touré', 'Boulevard de Marseille', '01 BP 555', 'Abidjan', N'Côte d''Ivoire', '5678901E', 'CI-ABJ-2005-B22', '+225 2721353637', 'commandes@moulinslagune.ci', 0, 1, 1, 3, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('FRS003', N'Coopérative agricole de Daloa', 1, '401000', 'M. Gbagbo Yves', 'Quartier Lobia', NULL, 'Daloa', N'Côte d''Ivoire', NULL, NULL, '0544556677', NULL, 158400, 1, 1, 3, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('FRS004', 'Chimie Entretien CI', 1, '401000', 'Mme Konan', 'Zone industrielle de Koumassi', '18 BP 90', 'Abidjan', N'Côte d''Ivoire', '6789012F', 'CI-ABJ-2012-B56', '+225 2721404142', 'ventes@chimie-entretien.ci', 0, 1, 1, 3, 0, CONVERT(DATETIME, '2024-10-01', 120))
GO

-- Free information of third parties.
INSERT INTO F_COMPTETINFOS (CT_Num, CI_Code, CI_Intitule, CI_Valeur) VALUES
  ('CLI001', 1, N'Régime fiscal', 'RNI'),
  ('CLI002', 1, N'Régime fiscal', 'RSI'),
  ('CLI003', 1, 'Profession', NULL),
  ('CLI004', 1, 'REGIME', 'TEE'),
  ('FRS003', 1, N'Régime fiscal', 'TEE')
GO

-- Numbering per domain and type: EN_Numero is the next number to use.
INSERT INTO F_ENUMDOC (DO_Domaine, DO_Type, EN_Intitule, EN_Prefixe, EN_Suffixe, EN_Numero, EN_NbChar) VALUES
  (0, 0, 'Devis', 'DEV', '', 9, 5),
  (0, 1, 'Bon de commande', 'BCV', '', 5, 5),
  (0, 3, 'Bon de livraison', 'BLV', '', 4, 5),
  (0, 5, 'Avoir', 'AVV', '', 3, 5),
  (0, 6, 'Facture', 'FAV', '', 52, 5),
  (1, 11, 'Bon de commande fournisseur', 'BCA', '', 4, 5),
  (1, 13, N'Bon de réception', 'BRA', '', 3, 5),
  (1, 16, 'Facture fournisseur', 'FAA', '', 18, 5),
  (2, 0, N'Mouvement d''entrée', 'MSE', '', 2, 5),
  (2, 1, 'Mouvement de sortie', 'MSS', '', 2, 5),
  (2, 2, N'Transfert de dépôt', 'MST', '', 3, 5)
GO

-- Document headers. Sales: quotes DEV (0), orders BCV (1), delivery notes BLV (3), credit notes AVV (5), invoices FAV (6, posted 7). Purchases: orders BCA (11), receipts BRA (13), invoices FAA (16, posted 17). Stock (domain 2): entries MSE (0), exits MSS (1), transfers MST (2). Totals are the sums of the lines.
INSERT INTO F_DOCENTETE (DO_Domaine, DO_Type, DO_Piece, DO_Date, DO_Ref, DO_Tiers, CO_No, CO_NoCaissier, DE_No, CA_No, CT_NumPayeur, N_CatCompta, DO_Devise, DO_Cours, DO_Condition, DO_Statut, DO_Cloture, DO_NbFacture, DO_NbJour, DO_DateLivr, DO_Heure, DO_Motif, DO_Commentaire, DO_PieceOrig, DO_TotalHT, DO_TotalHTNet, DO_TotalTTC, DO_NetAPayer, DO_MontantRegle, ET_No, BON_COMMANDE) VALUES
  (0, 7, 'FAV00001', CONVERT(DATETIME, '2025-01-06', 120), 'CDE-001', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-02-05', 120), '15:37:00', NULL, NULL, NULL, 89520, 89520, 101313.6, 101313.6, 0, 0, NULL),
  (0, 7, 'FAV00002', CONVERT(DATETIME, '2025-01-19', 120), 'CDE-002', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-02-18', 120), '15:28:00', NULL, NULL, NULL, 67600, 67600, 71020, 71020, 0, 0, NULL),
  (0, 7, 'FAV00003', CONVERT(DATETIME, '2025-02-01', 120), 'CDE-003', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-03-03', 120), '14:13:00', NULL, NULL, NULL, 10900, 10900, 11476, 11476, 0, 0, NULL),
  (0, 7, 'FAV00004', CONVERT(DATETIME, '2025-02-13', 120), 'CDE-004', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-03-15', 120), '16:25:00', NULL, NULL, NULL, 15000, 15000, 17700, 17700, 0, 0, NULL),
  (0, 5, 'AVV00001', CONVERT(DATETIME, '2025-02-23', 120), 'CDE-004', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '12:30:00', N'Marchandise endommagée', NULL, 'FAV00004', -2000, -2000, -2360, -2360, 0, 0, NULL),
  (0, 7, 'FAV00005', CONVERT(DATETIME, '2025-02-26', 120), 'CDE-005', 'CLI005', 1, 1, 1, 0, 'CLI005', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2025-03-28', 120), '15:20:00', NULL, NULL, NULL, 40000, 40000, 47200, 47200, 0, 0, NULL),
  (0, 7, 'FAV00006', CONVERT(DATETIME, '2025-03-09', 120), 'CDE-006', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-04-08', 120), '08:59:00', NULL, NULL, NULL, 70000, 70000, 70000, 70000, 0, 0, NULL),
  (0, 7, 'FAV00007', CONVERT(DATETIME, '2025-03-21', 120), 'CDE-007', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-04-20', 120), '08:55:00', NULL, NULL, NULL, 5900, 5900, 6962, 6962, 0, 0, NULL),
  (0, 7, 'FAV00008', CONVERT(DATETIME, '2025-04-04', 120), 'CDE-008', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-05-04', 120), '14:07:00', NULL, NULL, NULL, 37200, 37200, 43896, 43896, 0, 0, NULL),
  (0, 7, 'FAV00009', CONVERT(DATETIME, '2025-04-15', 120), 'CDE-009', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-05-15', 120), '10:52:00', NULL, NULL, NULL, 33000, 33000, 34080, 34080, 0, 0, NULL),
  (0, 7, 'FAV00010', CONVERT(DATETIME, '2025-04-29', 120), 'CDE-010', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-05-29', 120), '08:59:00', NULL, NULL, NULL, 57400, 57400, 64852, 64852, 0, 0, NULL),
  (0, 7, 'FAV00011', CONVERT(DATETIME, '2025-05-10', 120), 'CDE-011', 'CLI005', 1, 1, 1, 0, 'CLI005', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-06-09', 120), '11:28:00', NULL, NULL, NULL, 37000, 37000, 42040, 42040, 0, 0, NULL),
  (0, 7, 'FAV00012', CONVERT(DATETIME, '2025-05-22', 120), 'CDE-012', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-06-21', 120), '12:30:00', NULL, NULL, NULL, 26900, 26900, 26900, 26900, 0, 0, NULL),
  (0, 7, 'FAV00013', CONVERT(DATETIME, '2025-05-31', 120), 'CDE-013', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-06-30', 120), '10:52:00', NULL, NULL, NULL, 22250, 22250, 22610, 22610, 0, 0, NULL),
  (0, 7, 'FAV00014', CONVERT(DATETIME, '2025-06-12', 120), 'CDE-014', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-07-12', 120), '11:04:00', NULL, NULL, NULL, 43200, 43200, 47088, 47088, 0, 0, NULL),
  (0, 7, 'FAV00015', CONVERT(DATETIME, '2025-06-25', 120), 'CDE-015', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-07-25', 120), '11:38:00', NULL, NULL, NULL, 3500, 3500, 4130, 4130, 0, 0, NULL),
  (0, 0, 'DEV00005', CONVERT(DATETIME, '2025-07-07', 120), 'DEV-0707', 'CLI005', 1, 1, 1, 0, 'CLI005', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '17:07:00', NULL, NULL, NULL, 9200, 9200, 10856, 10856, 0, 0, NULL),
  (0, 7, 'FAV00016', CONVERT(DATETIME, '2025-07-07', 120), 'CDE-016', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-08-06', 120), '16:47:00', NULL, NULL, NULL, 17550, 17550, 20709, 20709, 0, 0, NULL),
  (0, 7, 'FAV00017', CONVERT(DATETIME, '2025-07-19', 120), 'CDE-017', 'CLI005', 1, 1, 1, 0, 'CLI005', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-08-18', 120), '16:07:00', NULL, NULL, NULL, 3000, 3000, 3540, 3540, 0, 0, NULL),
  (0, 7, 'FAV00018', CONVERT(DATETIME, '2025-08-02', 120), 'CDE-018', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-09-01', 120), '16:48:00', NULL, NULL, NULL, 29100, 29100, 29100, 29100, 0, 0, NULL),
  (0, 7, 'FAV00019', CONVERT(DATETIME, '2025-08-16', 120), 'CDE-019', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-09-15', 120), '09:13:00', NULL, NULL, NULL, 1580, 1580, 1864.4, 1864.4, 0, 0, NULL),
  (0, 7, 'FAV00020', CONVERT(DATETIME, '2025-08-25', 120), 'CDE-020', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-09-24', 120), '12:04:00', NULL, NULL, NULL, 46555, 46555, 51824.5, 51824.5, 0, 0, NULL),
  (0, 7, 'FAV00021', CONVERT(DATETIME, '2025-09-03', 120), 'CDE-021', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2025-10-03', 120), '12:35:00', NULL, NULL, NULL, 19000, 19000, 22420, 22420, 0, 0, NULL),
  (0, 7, 'FAV00022', CONVERT(DATETIME, '2025-09-14', 120), 'CDE-022', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-10-14', 120), '10:06:00', NULL, NULL, NULL, 3600, 3600, 4248, 4248, 0, 0, NULL),
  (0, 7, 'FAV00023', CONVERT(DATETIME, '2025-09-26', 120), 'CDE-023', 'CLI005', 1, 1, 1, 0, 'CLI005', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-10-26', 120), '10:29:00', NULL, NULL, NULL, 30900, 30900, 35598, 35598, 0, 0, NULL),
  (0, 7, 'FAV00024', CONVERT(DATETIME, '2025-10-05', 120), 'CDE-024', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-11-04', 120), '09:30:00', NULL, NULL, NULL, 73200, 73200, 73200, 73200, 0, 0, NULL),
  (0, 0, 'DEV00001', CONVERT(DATETIME, '2025-10-13', 120), 'AO-01', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '13:29:00', 'Appel d''offres', NULL, NULL, 21375, 21375, 25222.5, 25222.5, 0, 0, NULL),
  (0, 7, 'FAV00025', CONVERT(DATETIME, '2025-10-17', 120), 'CDE-025', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-11-16', 120), '16:28:00', NULL, NULL, NULL, 114600, 114600, 126480, 126480, 0, 0, NULL),
  (0, 1, 'BCV00001', CONVERT(DATETIME, '2025-10-20', 120), 'AO-01', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '14:40:00', NULL, NULL, 'DEV00001', 21375, 21375, 25222.5, 25222.5, 0, 0, NULL),
  (0, 7, 'FAV00026', CONVERT(DATETIME, '2025-10-26', 120), 'CDE-026', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-11-25', 120), '15:38:00', NULL, NULL, NULL, 32000, 32000, 32900, 32900, 0, 0, NULL),
  (0, 3, 'BLV00001', CONVERT(DATETIME, '2025-10-31', 120), 'AO-01', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '2025-10-31', 120), '11:20:00', NULL, NULL, 'BCV00001', 21375, 21375, 25222.5, 25222.5, 0, 0, NULL),
  (0, 7, 'FAV00049', CONVERT(DATETIME, '2025-11-03', 120), 'AO-01', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 45, CONVERT(DATETIME, '2025-12-18', 120), '14:13:00', NULL, NULL, 'BLV00001', 21375, 21375, 25222.5, 25222.5, 0, 0, NULL),
  (0, 7, 'FAV00027', CONVERT(DATETIME, '2025-11-07', 120), 'CDE-027', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-12-07', 120), '11:20:00', NULL, NULL, NULL, 12900, 12900, 15222, 15222, 0, 0, NULL),
  (0, 7, 'FAV00028', CONVERT(DATETIME, '2025-11-21', 120), 'CDE-028', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-12-21', 120), '13:57:00', NULL, NULL, NULL, 48500, 48500, 56510, 56510, 0, 0, NULL),
  (0, 7, 'FAV00029', CONVERT(DATETIME, '2025-12-02', 120), 'CDE-029', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-01-01', 120), '10:08:00', NULL, NULL, NULL, 71400, 71400, 80796, 80796, 0, 0, NULL),
  (0, 7, 'FAV00030', CONVERT(DATETIME, '2025-12-14', 120), 'CDE-030', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-01-13', 120), '17:47:00', NULL, NULL, NULL, 68000, 68000, 68000, 68000, 0, 0, NULL),
  (0, 7, 'FAV00031', CONVERT(DATETIME, '2025-12-25', 120), 'CDE-031', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-01-24', 120), '11:53:00', NULL, NULL, NULL, 170040, 170040, 181207.2, 181207.2, 0, 0, NULL),
  (0, 7, 'FAV00032', CONVERT(DATETIME, '2026-01-06', 120), 'CDE-032', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-02-05', 120), '11:36:00', NULL, NULL, NULL, 13000, 13000, 14620, 14620, 0, 0, NULL),
  (0, 7, 'FAV00033', CONVERT(DATETIME, '2026-01-15', 120), 'CDE-033', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-02-14', 120), '08:05:00', NULL, NULL, NULL, 8600, 8600, 9860, 9860, 0, 0, NULL),
  (0, 0, 'DEV00002', CONVERT(DATETIME, '2026-01-19', 120), 'AO-02', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '08:39:00', 'Appel d''offres', NULL, NULL, 14300, 14300, 16874, 16874, 0, 0, NULL),
  (0, 0, 'DEV00006', CONVERT(DATETIME, '2026-01-19', 120), 'DEV-0119', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '16:54:00', NULL, NULL, NULL, 15100, 15100, 15244, 15244, 0, 0, NULL),
  (0, 1, 'BCV00002', CONVERT(DATETIME, '2026-01-26', 120), 'AO-02', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '13:30:00', NULL, NULL, 'DEV00002', 14300, 14300, 16874, 16874, 0, 0, NULL),
  (0, 7, 'FAV00034', CONVERT(DATETIME, '2026-01-27', 120), 'CDE-034', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-02-26', 120), '12:19:00', NULL, NULL, NULL, 59100, 59100, 63150, 63150, 0, 0, NULL),
  (0, 3, 'BLV00002', CONVERT(DATETIME, '2026-02-06', 120), 'AO-02', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '2026-02-06', 120), '14:51:00', NULL, NULL, 'BCV00002', 14300, 14300, 16874, 16874, 0, 0, NULL),
  (0, 7, 'FAV00035', CONVERT(DATETIME, '2026-02-08', 120), 'CDE-035', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-03-10', 120), '13:13:00', NULL, NULL, NULL, 12000, 12000, 14160, 14160, 0, 0, NULL),
  (0, 7, 'FAV00050', CONVERT(DATETIME, '2026-02-09', 120), 'AO-02', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 45, CONVERT(DATETIME, '2026-03-26', 120), '11:43:00', NULL, NULL, 'BLV00002', 14300, 14300, 16874, 16874, 0, 0, NULL),
  (0, 7, 'FAV00036', CONVERT(DATETIME, '2026-02-22', 120), 'CDE-036', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-03-24', 120), '10:01:00', NULL, NULL, NULL, 148000, 148000, 148000, 148000, 0, 0, NULL),
  (0, 0, 'DEV00007', CONVERT(DATETIME, '2026-03-02', 120), 'DEV-0302', 'CLI002', 1, 1, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '12:33:00', NULL, NULL, NULL, 144000, 144000, 145620, 145620, 0, 0, NULL),
  (0, 7, 'FAV00037', CONVERT(DATETIME, '2026-03-03', 120), 'CDE-037', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-04-02', 120), '11:43:00', NULL, NULL, NULL, 15120, 15120, 17841.6, 17841.6, 0, 0, NULL),
  (0, 7, 'FAV00038', CONVERT(DATETIME, '2026-03-15', 120), 'CDE-038', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-04-14', 120), '11:46:00', NULL, NULL, NULL, 72300, 72300, 80454, 80454, 0, 0, NULL),
  (0, 0, 'DEV00003', CONVERT(DATETIME, '2026-03-23', 120), 'AO-03', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '16:39:00', 'Appel d''offres', NULL, NULL, 124000, 124000, 125440, 125440, 0, 0, NULL),
  (0, 7, 'FAV00039', CONVERT(DATETIME, '2026-03-24', 120), 'CDE-039', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-04-23', 120), '14:38:00', NULL, NULL, NULL, 16500, 16500, 18750, 18750, 0, 0, NULL),
  (0, 5, 'AVV00002', CONVERT(DATETIME, '2026-03-25', 120), 'CDE-038', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '08:04:00', N'Marchandise endommagée', NULL, 'FAV00038', -9000, -9000, -9000, -9000, 0, 0, NULL),
  (0, 1, 'BCV00003', CONVERT(DATETIME, '2026-03-30', 120), 'AO-03', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '11:25:00', NULL, NULL, 'DEV00003', 124000, 124000, 125440, 125440, 0, 0, NULL),
  (0, 6, 'FAV00040', CONVERT(DATETIME, '2026-04-04', 120), 'CDE-040', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 0, 1, 30, CONVERT(DATETIME, '2026-05-04', 120), '16:19:00', NULL, NULL, NULL, 24500, 24500, 28910, 28910, 0, 0, NULL),
  (0, 3, 'BLV00003', CONVERT(DATETIME, '2026-04-10', 120), 'AO-03', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '2026-04-10', 120), '13:54:00', NULL, NULL, 'BCV00003', 124000, 124000, 125440, 125440, 0, 0, NULL),
  (0, 6, 'FAV00051', CONVERT(DATETIME, '2026-04-13', 120), 'AO-03', 'CLI004', 4, 4, 1, 0, 'CLI004', 1, 0, 0, 1, 2, 0, 1, 45, CONVERT(DATETIME, '2026-05-28', 120), '14:56:00', NULL, NULL, 'BLV00003', 124000, 124000, 125440, 125440, 0, 0, NULL),
  (0, 6, 'FAV00041', CONVERT(DATETIME, '2026-04-15', 120), 'CDE-041', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 2, 0, 1, 30, CONVERT(DATETIME, '2026-05-15', 120), '17:28:00', NULL, NULL, NULL, 60750, 60750, 69957, 69957, 0, 0, NULL),
  (0, 6, 'FAV00042', CONVERT(DATETIME, '2026-04-29', 120), 'CDE-042', 'CLI007', 4, 4, 1, 0, 'CLI007', 2, 2, 655.957, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-05-29', 120), '08:55:00', NULL, NULL, NULL, 6750, 6750, 6750, 6750, 0, 0, NULL),
  (0, 0, 'DEV00004', CONVERT(DATETIME, '2026-05-04', 120), 'AO-04', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '15:14:00', 'Appel d''offres', NULL, NULL, 13620, 13620, 15250.8, 15250.8, 0, 0, NULL),
  (0, 1, 'BCV00004', CONVERT(DATETIME, '2026-05-11', 120), 'AO-04', 'CLI001', 4, 4, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '14:04:00', NULL, NULL, 'DEV00004', 13620, 13620, 15250.8, 15250.8, 0, 0, NULL),
  (0, 6, 'FAV00043', CONVERT(DATETIME, '2026-05-12', 120), 'CDE-043', 'CLI001', 1, 1, 1, 0, 'CLI001', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-06-11', 120), '14:39:00', NULL, NULL, NULL, 51600, 51600, 57432, 57432, 0, 0, NULL),
  (0, 6, 'FAV00046', CONVERT(DATETIME, '2026-05-20', 120), 'WEB-7781', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-06-19', 120), '15:52:00', NULL, N'Livraison express demandée', NULL, 10000, 10000, 11800, 11800, 0, 1, 'BC-2026-118'),
  (0, 6, 'FAV00044', CONVERT(DATETIME, '2026-05-23', 120), 'CDE-044', 'CLI002', 4, 4, 1, 0, 'CLI002', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-06-22', 120), '12:19:00', NULL, NULL, NULL, 6000, 6000, 7080, 7080, 0, 0, NULL),
  (0, 6, 'FAV00045', CONVERT(DATETIME, '2026-06-03', 120), 'CDE-045', 'CLI003', 1, 1, 1, 0, 'CLI003', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-07-03', 120), '10:04:00', NULL, NULL, NULL, 20000, 20000, 20360, 20360, 0, 0, NULL),
  (0, 0, 'DEV00008', CONVERT(DATETIME, '2026-06-08', 120), 'DEV-0608', 'CLI007', 1, 1, 1, 0, 'CLI007', 2, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '12:21:00', NULL, NULL, NULL, 7000, 7000, 7000, 7000, 0, 0, NULL),
  (0, 6, 'FAV00047', CONVERT(DATETIME, '2026-06-15', 120), NULL, 'CLIDIV', 2, 2, 1, 1, 'CLIDIV', 1, 0, 0, 0, 2, 0, 1, 0, CONVERT(DATETIME, '2026-06-15', 120), '09:15:32', NULL, NULL, NULL, 4400, 4400, 5192, 5192, 5192, 0, NULL),
  (0, 6, 'FAV00048', CONVERT(DATETIME, '2026-06-15', 120), NULL, 'CLIDIV', 2, 2, 1, 1, 'CLIDIV', 1, 0, 0, 0, 0, 0, 1, 0, CONVERT(DATETIME, '2026-06-15', 120), '11:42:05', NULL, NULL, NULL, 2000, 2000, 2360, 2360, 0, 0, NULL),
  (1, 17, 'FAA00001', CONVERT(DATETIME, '2025-01-15', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-02-14', 120), '12:12:00', NULL, NULL, NULL, 160000, 160000, 188800, 188800, 0, 0, NULL),
  (1, 17, 'FAA00002', CONVERT(DATETIME, '2025-02-24', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-03-26', 120), '08:33:00', NULL, NULL, NULL, 175000, 175000, 206500, 206500, 0, 0, NULL),
  (1, 17, 'FAA00003', CONVERT(DATETIME, '2025-04-05', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-05-05', 120), '08:36:00', NULL, NULL, NULL, 375000, 375000, 442500, 442500, 0, 0, NULL),
  (1, 17, 'FAA00004', CONVERT(DATETIME, '2025-05-05', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-06-04', 120), '16:57:00', NULL, NULL, NULL, 145000, 145000, 171100, 171100, 0, 0, NULL),
  (1, 17, 'FAA00005', CONVERT(DATETIME, '2025-06-04', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-07-04', 120), '16:23:00', NULL, NULL, NULL, 735000, 735000, 867300, 867300, 0, 0, NULL),
  (1, 17, 'FAA00006', CONVERT(DATETIME, '2025-07-09', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-08-08', 120), '08:04:00', NULL, NULL, NULL, 375000, 375000, 442500, 442500, 0, 0, NULL),
  (1, 17, 'FAA00007', CONVERT(DATETIME, '2025-08-13', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-09-12', 120), '08:08:00', NULL, NULL, NULL, 25000, 25000, 29500, 29500, 0, 0, NULL),
  (1, 17, 'FAA00008', CONVERT(DATETIME, '2025-09-17', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-10-17', 120), '17:41:00', NULL, NULL, NULL, 770000, 770000, 908600, 908600, 0, 0, NULL),
  (1, 17, 'FAA00009', CONVERT(DATETIME, '2025-10-22', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-11-21', 120), '10:16:00', NULL, NULL, NULL, 195000, 195000, 230100, 230100, 0, 0, NULL),
  (1, 17, 'FAA00010', CONVERT(DATETIME, '2025-11-21', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2025-12-21', 120), '16:20:00', NULL, NULL, NULL, 80000, 80000, 94400, 94400, 0, 0, NULL),
  (1, 17, 'FAA00011', CONVERT(DATETIME, '2025-12-31', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-01-30', 120), '17:26:00', NULL, NULL, NULL, 350000, 350000, 413000, 413000, 0, 0, NULL),
  (1, 17, 'FAA00012', CONVERT(DATETIME, '2026-01-30', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-03-01', 120), '12:58:00', NULL, NULL, NULL, 60000, 60000, 70800, 70800, 0, 0, NULL),
  (1, 17, 'FAA00013', CONVERT(DATETIME, '2026-03-01', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-03-31', 120), '10:37:00', NULL, NULL, NULL, 30000, 30000, 35400, 35400, 0, 0, NULL),
  (1, 17, 'FAA00014', CONVERT(DATETIME, '2026-03-31', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 2, 1, 1, 30, CONVERT(DATETIME, '2026-04-30', 120), '16:54:00', NULL, NULL, NULL, 245000, 245000, 289100, 289100, 0, 0, NULL),
  (1, 11, 'BCA00001', CONVERT(DATETIME, '2026-04-20', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '14:29:00', NULL, NULL, NULL, 30000, 30000, 35400, 35400, 0, 0, NULL),
  (1, 13, 'BRA00001', CONVERT(DATETIME, '2026-04-28', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '16:05:00', NULL, NULL, 'BCA00001', 30000, 30000, 35400, 35400, 0, 0, NULL),
  (1, 16, 'FAA00015', CONVERT(DATETIME, '2026-04-30', 120), NULL, 'FRS004', 3, 3, 1, 0, 'FRS004', 1, 0, 0, 1, 2, 0, 1, 30, CONVERT(DATETIME, '2026-05-30', 120), '10:22:00', NULL, NULL, 'BRA00001', 30000, 30000, 35400, 35400, 0, 0, NULL),
  (1, 11, 'BCA00002', CONVERT(DATETIME, '2026-05-25', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '10:03:00', NULL, NULL, NULL, 55000, 55000, 64900, 64900, 0, 0, NULL),
  (1, 13, 'BRA00002', CONVERT(DATETIME, '2026-06-02', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 0, 1, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '16:58:00', NULL, NULL, 'BCA00002', 55000, 55000, 64900, 64900, 0, 0, NULL),
  (1, 16, 'FAA00017', CONVERT(DATETIME, '2026-06-03', 120), NULL, 'FRS003', 3, 3, 1, 0, 'FRS003', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-06-21', 120), '14:03:00', 'Achat produits vivriers', NULL, NULL, 158400, 158400, 158400, 158400, 0, 0, NULL),
  (1, 16, 'FAA00016', CONVERT(DATETIME, '2026-06-04', 120), NULL, 'FRS001', 3, 3, 1, 0, 'FRS001', 1, 0, 0, 1, 0, 0, 1, 30, CONVERT(DATETIME, '2026-07-04', 120), '12:23:00', NULL, NULL, 'BRA00002', 55000, 55000, 64900, 64900, 0, 0, NULL),
  (1, 11, 'BCA00003', CONVERT(DATETIME, '2026-06-12', 120), NULL, 'FRS002', 3, 3, 1, 0, 'FRS002', 1, 0, 0, 1, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '11:35:00', NULL, NULL, NULL, 120000, 120000, 130800, 130800, 0, 0, NULL),
  (2, 0, 'MSE00001', CONVERT(DATETIME, '2026-02-16', 120), NULL, 'FRS001', 0, 0, 1, 0, 'FRS001', 1, 0, 0, 0, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '08:05:00', 'Inventaire', NULL, NULL, 15000, 15000, 15000, 15000, 0, 0, NULL),
  (2, 1, 'MSS00001', CONVERT(DATETIME, '2026-04-07', 120), NULL, NULL, 0, 0, 1, 0, NULL, 1, 0, 0, 0, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '10:32:00', 'Casse', NULL, NULL, 8700, 8700, 8700, 8700, 0, 0, NULL),
  (2, 2, 'MST00001', CONVERT(DATETIME, '2026-05-11', 120), NULL, NULL, 0, 0, 2, 0, NULL, 1, 0, 0, 0, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '16:40:00', N'Réassort Yopougon', NULL, NULL, 12000, 12000, 12000, 12000, 0, 0, NULL),
  (2, 2, 'MST00002', CONVERT(DATETIME, '2026-06-09', 120), NULL, NULL, 0, 0, 1, 0, NULL, 1, 0, 0, 0, 0, 0, 1, 0, CONVERT(DATETIME, '1900-01-01', 120), '12:46:00', NULL, NULL, NULL, 24000, 24000, 24000, 24000, 0, 0, NULL)
GO

-- Document lines, amounts computed as quantity x price x (1 - discount) and VAT.
INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, CT_Num, DO_Piece, DO_Date, DL_Ligne, DO_Ref, DL_TNomencl, AR_Ref, DL_Design, DL_Qte, DL_QteBC, DL_QteBL, DL_Remise01REM_Valeur, DL_Remise01REM_Type, DL_PrixUnitaire, DL_PUBC, DL_CodeTaxe1, DL_Taxe1, DL_TypeTaux1, DL_TypeTaxe1, DL_PrixRU, DL_CMUP, DL_MvtStock, DT_No, EU_Enumere, EU_Qte, DE_No, DL_PUTTC, DL_No, DO_DateLivr, DL_MontantHT, DL_MontantTTC, DL_Valorise, DO_DocType, PF_Num) VALUES
  (0, 7, 'CLI001', 'FAV00001', CONVERT(DATETIME, '2025-01-06', 120), 1000, 'CDE-001', 0, 'BOI002', 'Jus d''orange 1 L', 6, 6, 6, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 6, 1, 1180, 1, CONVERT(DATETIME, '2025-02-05', 120), 6000, 7080, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00001', CONVERT(DATETIME, '2025-01-06', 120), 2000, 'CDE-001', 0, 'ALI002', N'Huile végétale 1 L', 30, 30, 30, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 30, 1, 1744, 2, CONVERT(DATETIME, '2025-02-05', 120), 48000, 52320, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00001', CONVERT(DATETIME, '2025-01-06', 120), 3000, 'CDE-001', 0, 'KIT001', N'Kit petit-déjeuner', 12, 12, 12, 5, 1, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 12, 1, 2124, 3, CONVERT(DATETIME, '2025-02-05', 120), 20520, 24213.6, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00001', CONVERT(DATETIME, '2025-01-06', 120), 4000, 'CDE-001', 0, 'ENT002', N'Détergent en poudre 2 kg', 6, 6, 6, 0, 0, 2500, 2500, 'C18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 6, 1, 2950, 4, CONVERT(DATETIME, '2025-02-05', 120), 15000, 17700, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00002', CONVERT(DATETIME, '2025-01-19', 120), 1000, 'CDE-002', 0, 'ENT001', 'Savon de Marseille 400 g', 30, 30, 30, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 30, 1, 590, 5, CONVERT(DATETIME, '2025-02-18', 120), 15000, 17700, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00002', CONVERT(DATETIME, '2025-01-19', 120), 2000, 'CDE-002', 0, 'BOI001', N'Eau minérale 1,5 L', 10, 10, 10, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 0, 1, 0, N'Pièce', 10, 1, 472, 6, CONVERT(DATETIME, '2025-02-18', 120), 4000, 4720, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00002', CONVERT(DATETIME, '2025-01-19', 120), 3000, 'CDE-002', 0, 'ALI001', N'Riz parfumé 5 kg', 12, 12, 12, 10, 1, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 12, 1, 4500, 7, CONVERT(DATETIME, '2025-02-18', 120), 48600, 48600, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00003', CONVERT(DATETIME, '2025-02-01', 120), 1000, 'CDE-003', 0, 'ALI001', N'Riz parfumé 5 kg', 1, 1, 1, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 1, 1, 4500, 8, CONVERT(DATETIME, '2025-03-03', 120), 4500, 4500, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00003', CONVERT(DATETIME, '2025-02-01', 120), 2000, 'CDE-003', 0, 'ALI002', N'Huile végétale 1 L', 4, 4, 4, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 4, 1, 1744, 9, CONVERT(DATETIME, '2025-03-03', 120), 6400, 6976, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00004', CONVERT(DATETIME, '2025-02-13', 120), 1000, 'CDE-004', 0, 'BOI002', 'Jus d''orange 1 L', 5, 5, 5, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 5, 1, 1180, 10, CONVERT(DATETIME, '2025-03-15', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00004', CONVERT(DATETIME, '2025-02-13', 120), 2000, 'CDE-004', 0, 'ENT001', 'Savon de Marseille 400 g', 20, 20, 20, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 20, 1, 590, 11, CONVERT(DATETIME, '2025-03-15', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00005', CONVERT(DATETIME, '2025-02-26', 120), 1000, 'CDE-005', 0, 'BOI002', 'Jus d''orange 1 L', 10, 10, 10, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 10, 1, 1180, 12, CONVERT(DATETIME, '2025-03-28', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00005', CONVERT(DATETIME, '2025-02-26', 120), 2000, 'CDE-005', 0, 'ENT001', 'Savon de Marseille 400 g', 30, 30, 30, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 30, 1, 590, 13, CONVERT(DATETIME, '2025-03-28', 120), 15000, 17700, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00005', CONVERT(DATETIME, '2025-02-26', 120), 3000, 'CDE-005', 0, 'ENT002', N'Détergent en poudre 2 kg', 6, 6, 6, 0, 0, 2500, 2500, 'C18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 6, 1, 2950, 14, CONVERT(DATETIME, '2025-03-28', 120), 15000, 17700, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00006', CONVERT(DATETIME, '2025-03-09', 120), 1000, 'CDE-006', 0, 'ALI003', 'Sucre en morceaux 1 kg', 20, 20, 20, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 700, 700, 1, 0, N'Pièce', 20, 1, 1000, 15, CONVERT(DATETIME, '2025-04-08', 120), 20000, 20000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00006', CONVERT(DATETIME, '2025-03-09', 120), 2000, 'CDE-006', 0, 'ENT002', N'Détergent en poudre 2 kg', 20, 20, 20, 0, 0, 2500, 2500, 'C00', 0, 0, 0, 1800, 1800, 1, 0, N'Pièce', 20, 1, 2500, 16, CONVERT(DATETIME, '2025-04-08', 120), 50000, 50000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00007', CONVERT(DATETIME, '2025-03-21', 120), 1000, 'CDE-007', 0, 'ENT001', 'Savon de Marseille 400 g', 2, 2, 2, 10, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 2, 1, 590, 17, CONVERT(DATETIME, '2025-04-20', 120), 900, 1062, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00007', CONVERT(DATETIME, '2025-03-21', 120), 2000, 'CDE-007', 0, 'ENT002', N'Détergent en poudre 2 kg', 2, 2, 2, 0, 0, 2500, 2500, 'C18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 2, 1, 2950, 18, CONVERT(DATETIME, '2025-04-20', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00008', CONVERT(DATETIME, '2025-04-04', 120), 1000, 'CDE-008', 0, 'ENT001', 'Savon de Marseille 400 g', 48, 48, 48, 10, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 48, 1, 590, 19, CONVERT(DATETIME, '2025-05-04', 120), 21600, 25488, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00008', CONVERT(DATETIME, '2025-04-04', 120), 2000, 'CDE-008', 0, 'BOI001', N'Eau minérale 1,5 L', 24, 24, 24, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 24, 1, 472, 20, CONVERT(DATETIME, '2025-05-04', 120), 9600, 11328, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00008', CONVERT(DATETIME, '2025-04-04', 120), 3000, 'CDE-008', 0, 'ALI003', 'Sucre en morceaux 1 kg', 6, 6, 6, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 6, 1, 1180, 21, CONVERT(DATETIME, '2025-05-04', 120), 6000, 7080, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00009', CONVERT(DATETIME, '2025-04-15', 120), 1000, 'CDE-009', 0, 'ALI001', N'Riz parfumé 5 kg', 6, 6, 6, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 6, 1, 4500, 22, CONVERT(DATETIME, '2025-05-15', 120), 27000, 27000, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00009', CONVERT(DATETIME, '2025-04-15', 120), 2000, 'CDE-009', 0, 'BOI002', 'Jus d''orange 1 L', 6, 6, 6, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 6, 1, 1180, 23, CONVERT(DATETIME, '2025-05-15', 120), 6000, 7080, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00010', CONVERT(DATETIME, '2025-04-29', 120), 1000, 'CDE-010', 0, 'BOI001', N'Eau minérale 1,5 L', 6, 6, 6, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 6, 1, 472, 24, CONVERT(DATETIME, '2025-05-29', 120), 2400, 2832, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00010', CONVERT(DATETIME, '2025-04-29', 120), 2000, 'CDE-010', 0, 'ALI002', N'Huile végétale 1 L', 20, 20, 20, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 20, 1, 1744, 25, CONVERT(DATETIME, '2025-05-29', 120), 32000, 34880, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00010', CONVERT(DATETIME, '2025-04-29', 120), 3000, 'CDE-010', 0, 'KIT001', N'Kit petit-déjeuner', 10, 10, 10, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 10, 1, 2124, 26, CONVERT(DATETIME, '2025-05-29', 120), 18000, 21240, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00010', CONVERT(DATETIME, '2025-04-29', 120), 4000, 'CDE-010', 0, 'ENT001', 'Savon de Marseille 400 g', 10, 10, 10, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 10, 1, 590, 27, CONVERT(DATETIME, '2025-05-29', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00011', CONVERT(DATETIME, '2025-05-10', 120), 1000, 'CDE-011', 0, 'ALI001', N'Riz parfumé 5 kg', 2, 2, 2, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 2, 1, 4500, 28, CONVERT(DATETIME, '2025-06-09', 120), 9000, 9000, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00011', CONVERT(DATETIME, '2025-05-10', 120), 2000, 'CDE-011', 0, 'BOI002', 'Jus d''orange 1 L', 20, 20, 20, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 20, 1, 1180, 29, CONVERT(DATETIME, '2025-06-09', 120), 20000, 23600, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00011', CONVERT(DATETIME, '2025-05-10', 120), 3000, 'CDE-011', 0, 'ENT001', 'Savon de Marseille 400 g', 12, 12, 12, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 12, 1, 590, 30, CONVERT(DATETIME, '2025-06-09', 120), 6000, 7080, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00011', CONVERT(DATETIME, '2025-05-10', 120), 4000, 'CDE-011', 0, 'BOI001', N'Eau minérale 1,5 L', 5, 5, 5, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 5, 1, 472, 31, CONVERT(DATETIME, '2025-06-09', 120), 2000, 2360, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00012', CONVERT(DATETIME, '2025-05-22', 120), 1000, 'CDE-012', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 0, 0, 350, 350, 'C00', 0, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 350, 32, CONVERT(DATETIME, '2025-06-21', 120), 2100, 2100, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00012', CONVERT(DATETIME, '2025-05-22', 120), 2000, 'CDE-012', 0, 'BOI001', N'Eau minérale 1,5 L', 12, 12, 12, 0, 0, 400, 400, 'C00', 0, 0, 0, 250, 250, 1, 0, N'Pièce', 12, 1, 400, 33, CONVERT(DATETIME, '2025-06-21', 120), 4800, 4800, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00012', CONVERT(DATETIME, '2025-05-22', 120), 3000, 'CDE-012', 0, 'BOI002', 'Jus d''orange 1 L', 20, 20, 20, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 600, 600, 1, 0, N'Pièce', 20, 1, 1000, 34, CONVERT(DATETIME, '2025-06-21', 120), 20000, 20000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00013', CONVERT(DATETIME, '2025-05-31', 120), 1000, 'CDE-013', 0, 'ALI001', N'Riz parfumé 5 kg', 5, 5, 5, 10, 1, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 5, 1, 4500, 35, CONVERT(DATETIME, '2025-06-30', 120), 20250, 20250, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00013', CONVERT(DATETIME, '2025-05-31', 120), 2000, 'CDE-013', 0, 'ALI003', 'Sucre en morceaux 1 kg', 2, 2, 2, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 2, 1, 1180, 36, CONVERT(DATETIME, '2025-06-30', 120), 2000, 2360, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00014', CONVERT(DATETIME, '2025-06-12', 120), 1000, 'CDE-014', 0, 'ALI002', N'Huile végétale 1 L', 30, 30, 30, 10, 1, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 30, 1, 1744, 37, CONVERT(DATETIME, '2025-07-12', 120), 43200, 47088, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00015', CONVERT(DATETIME, '2025-06-25', 120), 1000, 'CDE-015', 0, 'ENT001', 'Savon de Marseille 400 g', 1, 1, 1, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 1, 1, 590, 38, CONVERT(DATETIME, '2025-07-25', 120), 500, 590, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00015', CONVERT(DATETIME, '2025-06-25', 120), 2000, 'CDE-015', 0, 'ALI003', 'Sucre en morceaux 1 kg', 3, 3, 3, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 3, 1, 1180, 39, CONVERT(DATETIME, '2025-07-25', 120), 3000, 3540, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00016', CONVERT(DATETIME, '2025-07-07', 120), 1000, 'CDE-016', 0, 'BOI003', 'Soda cola 33 cl', 5, 5, 5, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 5, 1, 413, 40, CONVERT(DATETIME, '2025-08-06', 120), 1750, 2065, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00016', CONVERT(DATETIME, '2025-07-07', 120), 2000, 'CDE-016', 0, 'ENT001', 'Savon de Marseille 400 g', 10, 10, 10, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 10, 1, 590, 41, CONVERT(DATETIME, '2025-08-06', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00016', CONVERT(DATETIME, '2025-07-07', 120), 3000, 'CDE-016', 0, 'ALI003', 'Sucre en morceaux 1 kg', 10, 10, 10, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 10, 1, 1180, 42, CONVERT(DATETIME, '2025-08-06', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00016', CONVERT(DATETIME, '2025-07-07', 120), 4000, 'CDE-016', 0, 'BOI001', N'Eau minérale 1,5 L', 2, 2, 2, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 2, 1, 472, 43, CONVERT(DATETIME, '2025-08-06', 120), 800, 944, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00017', CONVERT(DATETIME, '2025-07-19', 120), 1000, 'CDE-017', 0, 'ENT001', 'Savon de Marseille 400 g', 6, 6, 6, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 6, 1, 590, 44, CONVERT(DATETIME, '2025-08-18', 120), 3000, 3540, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00018', CONVERT(DATETIME, '2025-08-02', 120), 1000, 'CDE-018', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 0, 0, 350, 350, 'C00', 0, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 350, 45, CONVERT(DATETIME, '2025-09-01', 120), 2100, 2100, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00018', CONVERT(DATETIME, '2025-08-02', 120), 2000, 'CDE-018', 0, 'ALI003', 'Sucre en morceaux 1 kg', 24, 24, 24, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 700, 700, 1, 0, N'Pièce', 24, 1, 1000, 46, CONVERT(DATETIME, '2025-09-01', 120), 24000, 24000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00018', CONVERT(DATETIME, '2025-08-02', 120), 3000, 'CDE-018', 0, 'ENT001', 'Savon de Marseille 400 g', 6, 6, 6, 0, 0, 500, 500, 'C00', 0, 0, 0, 300, 300, 1, 0, N'Pièce', 6, 1, 500, 47, CONVERT(DATETIME, '2025-09-01', 120), 3000, 3000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00019', CONVERT(DATETIME, '2025-08-16', 120), 1000, 'CDE-019', 0, 'ENT001', 'Savon de Marseille 400 g', 2, 2, 2, 5, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 2, 1, 590, 48, CONVERT(DATETIME, '2025-09-15', 120), 950, 1121, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00019', CONVERT(DATETIME, '2025-08-16', 120), 2000, 'CDE-019', 0, 'BOI003', 'Soda cola 33 cl', 2, 2, 2, 10, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 2, 1, 413, 49, CONVERT(DATETIME, '2025-09-15', 120), 630, 743.4, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00020', CONVERT(DATETIME, '2025-08-25', 120), 1000, 'CDE-020', 0, 'BOI002', 'Jus d''orange 1 L', 10, 10, 10, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 10, 1, 1180, 50, CONVERT(DATETIME, '2025-09-24', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00020', CONVERT(DATETIME, '2025-08-25', 120), 2000, 'CDE-020', 0, 'ALI002', N'Huile végétale 1 L', 24, 24, 24, 10, 1, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 24, 1, 1744, 51, CONVERT(DATETIME, '2025-09-24', 120), 34560, 37670.4, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00020', CONVERT(DATETIME, '2025-08-25', 120), 3000, 'CDE-020', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 5, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 413, 52, CONVERT(DATETIME, '2025-09-24', 120), 1995, 2354.1, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00021', CONVERT(DATETIME, '2025-09-03', 120), 1000, 'CDE-021', 0, 'ENT002', N'Détergent en poudre 2 kg', 4, 4, 4, 0, 0, 2500, 2500, 'C18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 4, 1, 2950, 53, CONVERT(DATETIME, '2025-10-03', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00021', CONVERT(DATETIME, '2025-09-03', 120), 2000, 'CDE-021', 0, 'KIT001', N'Kit petit-déjeuner', 5, 5, 5, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 5, 1, 2124, 54, CONVERT(DATETIME, '2025-10-03', 120), 9000, 10620, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00022', CONVERT(DATETIME, '2025-09-14', 120), 1000, 'CDE-022', 0, 'KIT001', N'Kit petit-déjeuner', 2, 2, 2, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 2, 1, 2124, 55, CONVERT(DATETIME, '2025-10-14', 120), 3600, 4248, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00023', CONVERT(DATETIME, '2025-09-26', 120), 1000, 'CDE-023', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 413, 56, CONVERT(DATETIME, '2025-10-26', 120), 2100, 2478, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00023', CONVERT(DATETIME, '2025-09-26', 120), 2000, 'CDE-023', 0, 'BOI001', N'Eau minérale 1,5 L', 48, 48, 48, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 48, 1, 472, 57, CONVERT(DATETIME, '2025-10-26', 120), 19200, 22656, 1, 7, ''),
  (0, 7, 'CLI005', 'FAV00023', CONVERT(DATETIME, '2025-09-26', 120), 3000, 'CDE-023', 0, 'ALI002', N'Huile végétale 1 L', 6, 6, 6, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 6, 1, 1744, 58, CONVERT(DATETIME, '2025-10-26', 120), 9600, 10464, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00024', CONVERT(DATETIME, '2025-10-05', 120), 1000, 'CDE-024', 0, 'BOI001', N'Eau minérale 1,5 L', 48, 48, 48, 0, 0, 400, 400, 'C00', 0, 0, 0, 250, 250, 1, 0, N'Pièce', 48, 1, 400, 59, CONVERT(DATETIME, '2025-11-04', 120), 19200, 19200, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00024', CONVERT(DATETIME, '2025-10-05', 120), 2000, 'CDE-024', 0, 'ALI001', N'Riz parfumé 5 kg', 12, 12, 12, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 12, 1, 4500, 60, CONVERT(DATETIME, '2025-11-04', 120), 54000, 54000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00025', CONVERT(DATETIME, '2025-10-17', 120), 1000, 'CDE-025', 0, 'KIT001', N'Kit petit-déjeuner', 30, 30, 30, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 30, 1, 2124, 61, CONVERT(DATETIME, '2025-11-16', 120), 54000, 63720, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00025', CONVERT(DATETIME, '2025-10-17', 120), 2000, 'CDE-025', 0, 'ALI001', N'Riz parfumé 5 kg', 12, 12, 12, 10, 1, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 12, 1, 4500, 62, CONVERT(DATETIME, '2025-11-16', 120), 48600, 48600, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00025', CONVERT(DATETIME, '2025-10-17', 120), 3000, 'CDE-025', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 30, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 30, 1, 472, 63, CONVERT(DATETIME, '2025-11-16', 120), 12000, 14160, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00026', CONVERT(DATETIME, '2025-10-26', 120), 1000, 'CDE-026', 0, 'ALI001', N'Riz parfumé 5 kg', 6, 6, 6, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 6, 1, 4500, 64, CONVERT(DATETIME, '2025-11-25', 120), 27000, 27000, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00026', CONVERT(DATETIME, '2025-10-26', 120), 2000, 'CDE-026', 0, 'BOI002', 'Jus d''orange 1 L', 5, 5, 5, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 5, 1, 1180, 65, CONVERT(DATETIME, '2025-11-25', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00027', CONVERT(DATETIME, '2025-11-07', 120), 1000, 'CDE-027', 0, 'BOI001', N'Eau minérale 1,5 L', 6, 6, 6, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 6, 1, 472, 66, CONVERT(DATETIME, '2025-12-07', 120), 2400, 2832, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00027', CONVERT(DATETIME, '2025-11-07', 120), 2000, 'CDE-027', 0, 'BOI002', 'Jus d''orange 1 L', 1, 1, 1, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 1, 1, 1180, 67, CONVERT(DATETIME, '2025-12-07', 120), 1000, 1180, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00027', CONVERT(DATETIME, '2025-11-07', 120), 3000, 'CDE-027', 0, 'ENT001', 'Savon de Marseille 400 g', 1, 1, 1, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 1, 1, 590, 68, CONVERT(DATETIME, '2025-12-07', 120), 500, 590, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00027', CONVERT(DATETIME, '2025-11-07', 120), 4000, 'CDE-027', 0, 'KIT001', N'Kit petit-déjeuner', 5, 5, 5, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 5, 1, 2124, 69, CONVERT(DATETIME, '2025-12-07', 120), 9000, 10620, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00028', CONVERT(DATETIME, '2025-11-21', 120), 1000, 'CDE-028', 0, 'ALI002', N'Huile végétale 1 L', 5, 5, 5, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 5, 1, 1744, 70, CONVERT(DATETIME, '2025-12-21', 120), 8000, 8720, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00028', CONVERT(DATETIME, '2025-11-21', 120), 2000, 'CDE-028', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 30, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 30, 1, 413, 71, CONVERT(DATETIME, '2025-12-21', 120), 10500, 12390, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00028', CONVERT(DATETIME, '2025-11-21', 120), 3000, 'CDE-028', 0, 'ALI003', 'Sucre en morceaux 1 kg', 20, 20, 20, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 20, 1, 1180, 72, CONVERT(DATETIME, '2025-12-21', 120), 20000, 23600, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00028', CONVERT(DATETIME, '2025-11-21', 120), 4000, 'CDE-028', 0, 'ENT001', 'Savon de Marseille 400 g', 20, 20, 20, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 20, 1, 590, 73, CONVERT(DATETIME, '2025-12-21', 120), 10000, 11800, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00029', CONVERT(DATETIME, '2025-12-02', 120), 1000, 'CDE-029', 0, 'BOI002', 'Jus d''orange 1 L', 20, 20, 20, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 20, 1, 1180, 74, CONVERT(DATETIME, '2026-01-01', 120), 18000, 21240, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00029', CONVERT(DATETIME, '2025-12-02', 120), 2000, 'CDE-029', 0, 'ALI003', 'Sucre en morceaux 1 kg', 10, 10, 10, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 10, 1, 1180, 75, CONVERT(DATETIME, '2026-01-01', 120), 9000, 10620, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00029', CONVERT(DATETIME, '2025-12-02', 120), 3000, 'CDE-029', 0, 'ALI002', N'Huile végétale 1 L', 24, 24, 24, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 24, 1, 1744, 76, CONVERT(DATETIME, '2026-01-01', 120), 38400, 41856, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00029', CONVERT(DATETIME, '2025-12-02', 120), 4000, 'CDE-029', 0, 'ENT001', 'Savon de Marseille 400 g', 12, 12, 12, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 12, 1, 590, 77, CONVERT(DATETIME, '2026-01-01', 120), 6000, 7080, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00030', CONVERT(DATETIME, '2025-12-14', 120), 1000, 'CDE-030', 0, 'ALI003', 'Sucre en morceaux 1 kg', 12, 12, 12, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 700, 700, 1, 0, N'Pièce', 12, 1, 1000, 78, CONVERT(DATETIME, '2026-01-13', 120), 12000, 12000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00030', CONVERT(DATETIME, '2025-12-14', 120), 2000, 'CDE-030', 0, 'ALI002', N'Huile végétale 1 L', 5, 5, 5, 0, 0, 1600, 1600, 'C00', 0, 0, 0, 1200, 1200, 1, 0, 'Litre', 5, 1, 1600, 79, CONVERT(DATETIME, '2026-01-13', 120), 8000, 8000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00030', CONVERT(DATETIME, '2025-12-14', 120), 3000, 'CDE-030', 0, 'BOI002', 'Jus d''orange 1 L', 48, 48, 48, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 600, 600, 1, 0, N'Pièce', 48, 1, 1000, 80, CONVERT(DATETIME, '2026-01-13', 120), 48000, 48000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00031', CONVERT(DATETIME, '2025-12-25', 120), 1000, 'CDE-031', 0, 'ALI003', 'Sucre en morceaux 1 kg', 30, 30, 30, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 30, 1, 1180, 81, CONVERT(DATETIME, '2026-01-24', 120), 27000, 31860, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00031', CONVERT(DATETIME, '2025-12-25', 120), 2000, 'CDE-031', 0, 'BOI001', N'Eau minérale 1,5 L', 48, 48, 48, 5, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 48, 1, 472, 82, CONVERT(DATETIME, '2026-01-24', 120), 18240, 21523.2, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00031', CONVERT(DATETIME, '2025-12-25', 120), 3000, 'CDE-031', 0, 'BOI003', 'Soda cola 33 cl', 48, 48, 48, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 48, 1, 413, 83, CONVERT(DATETIME, '2026-01-24', 120), 16800, 19824, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00031', CONVERT(DATETIME, '2025-12-25', 120), 4000, 'CDE-031', 0, 'ALI001', N'Riz parfumé 5 kg', 24, 24, 24, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 24, 1, 4500, 84, CONVERT(DATETIME, '2026-01-24', 120), 108000, 108000, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00032', CONVERT(DATETIME, '2026-01-06', 120), 1000, 'CDE-032', 0, 'ALI002', N'Huile végétale 1 L', 5, 5, 5, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 5, 1, 1744, 85, CONVERT(DATETIME, '2026-02-05', 120), 8000, 8720, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00032', CONVERT(DATETIME, '2026-01-06', 120), 2000, 'CDE-032', 0, 'ALI003', 'Sucre en morceaux 1 kg', 5, 5, 5, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 5, 1, 1180, 86, CONVERT(DATETIME, '2026-02-05', 120), 5000, 5900, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00033', CONVERT(DATETIME, '2026-01-15', 120), 1000, 'CDE-033', 0, 'KIT001', N'Kit petit-déjeuner', 3, 3, 3, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 3, 1, 2124, 87, CONVERT(DATETIME, '2026-02-14', 120), 5400, 6372, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00033', CONVERT(DATETIME, '2026-01-15', 120), 2000, 'CDE-033', 0, 'ALI002', N'Huile végétale 1 L', 2, 2, 2, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 2, 1, 1744, 88, CONVERT(DATETIME, '2026-02-14', 120), 3200, 3488, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00034', CONVERT(DATETIME, '2026-01-27', 120), 1000, 'CDE-034', 0, 'BOI001', N'Eau minérale 1,5 L', 6, 6, 6, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 6, 1, 472, 89, CONVERT(DATETIME, '2026-02-26', 120), 2400, 2832, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00034', CONVERT(DATETIME, '2026-01-27', 120), 2000, 'CDE-034', 0, 'ALI002', N'Huile végétale 1 L', 12, 12, 12, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 12, 1, 1744, 90, CONVERT(DATETIME, '2026-02-26', 120), 19200, 20928, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00034', CONVERT(DATETIME, '2026-01-27', 120), 3000, 'CDE-034', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 30, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 30, 1, 413, 91, CONVERT(DATETIME, '2026-02-26', 120), 10500, 12390, 1, 7, ''),
  (0, 7, 'CLI004', 'FAV00034', CONVERT(DATETIME, '2026-01-27', 120), 4000, 'CDE-034', 0, 'ALI001', N'Riz parfumé 5 kg', 6, 6, 6, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 6, 1, 4500, 92, CONVERT(DATETIME, '2026-02-26', 120), 27000, 27000, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00035', CONVERT(DATETIME, '2026-02-08', 120), 1000, 'CDE-035', 0, 'BOI002', 'Jus d''orange 1 L', 12, 12, 12, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 12, 1, 1180, 93, CONVERT(DATETIME, '2026-03-10', 120), 12000, 14160, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00036', CONVERT(DATETIME, '2026-02-22', 120), 1000, 'CDE-036', 0, 'BOI003', 'Soda cola 33 cl', 20, 20, 20, 0, 0, 350, 350, 'C00', 0, 0, 0, 200, 200, 1, 0, N'Pièce', 20, 1, 350, 94, CONVERT(DATETIME, '2026-03-24', 120), 7000, 7000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00036', CONVERT(DATETIME, '2026-02-22', 120), 2000, 'CDE-036', 0, 'BOI001', N'Eau minérale 1,5 L', 48, 48, 48, 0, 0, 400, 400, 'C00', 0, 0, 0, 250, 250, 1, 0, N'Pièce', 48, 1, 400, 95, CONVERT(DATETIME, '2026-03-24', 120), 19200, 19200, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00036', CONVERT(DATETIME, '2026-02-22', 120), 3000, 'CDE-036', 0, 'ALI001', N'Riz parfumé 5 kg', 10, 10, 10, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 10, 1, 4500, 96, CONVERT(DATETIME, '2026-03-24', 120), 45000, 45000, 1, 7, ''),
  (0, 7, 'CLI007', 'FAV00036', CONVERT(DATETIME, '2026-02-22', 120), 4000, 'CDE-036', 0, 'ALI002', N'Huile végétale 1 L', 48, 48, 48, 0, 0, 1600, 1600, 'C00', 0, 0, 0, 1200, 1200, 1, 0, 'Litre', 48, 1, 1600, 97, CONVERT(DATETIME, '2026-03-24', 120), 76800, 76800, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00037', CONVERT(DATETIME, '2026-03-03', 120), 1000, 'CDE-037', 0, 'BOI003', 'Soda cola 33 cl', 48, 48, 48, 10, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 48, 1, 413, 98, CONVERT(DATETIME, '2026-04-02', 120), 15120, 17841.6, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00038', CONVERT(DATETIME, '2026-03-15', 120), 1000, 'CDE-038', 0, 'ALI001', N'Riz parfumé 5 kg', 6, 6, 6, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 6, 1, 4500, 99, CONVERT(DATETIME, '2026-04-14', 120), 27000, 27000, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00038', CONVERT(DATETIME, '2026-03-15', 120), 2000, 'CDE-038', 0, 'ALI003', 'Sucre en morceaux 1 kg', 48, 48, 48, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 48, 1, 1180, 100, CONVERT(DATETIME, '2026-04-14', 120), 43200, 50976, 1, 7, '')
GO

INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, CT_Num, DO_Piece, DO_Date, DL_Ligne, DO_Ref, DL_TNomencl, AR_Ref, DL_Design, DL_Qte, DL_QteBC, DL_QteBL, DL_Remise01REM_Valeur, DL_Remise01REM_Type, DL_PrixUnitaire, DL_PUBC, DL_CodeTaxe1, DL_Taxe1, DL_TypeTaux1, DL_TypeTaxe1, DL_PrixRU, DL_CMUP, DL_MvtStock, DT_No, EU_Enumere, EU_Qte, DE_No, DL_PUTTC, DL_No, DO_DateLivr, DL_MontantHT, DL_MontantTTC, DL_Valorise, DO_DocType, PF_Num) VALUES
  (0, 7, 'CLI002', 'FAV00038', CONVERT(DATETIME, '2026-03-15', 120), 3000, 'CDE-038', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 413, 101, CONVERT(DATETIME, '2026-04-14', 120), 2100, 2478, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00039', CONVERT(DATETIME, '2026-03-24', 120), 1000, 'CDE-039', 0, 'BOI003', 'Soda cola 33 cl', 6, 6, 6, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 6, 1, 413, 102, CONVERT(DATETIME, '2026-04-23', 120), 2100, 2478, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00039', CONVERT(DATETIME, '2026-03-24', 120), 2000, 'CDE-039', 0, 'KIT001', N'Kit petit-déjeuner', 3, 3, 3, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 3, 1, 2124, 103, CONVERT(DATETIME, '2026-04-23', 120), 5400, 6372, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00039', CONVERT(DATETIME, '2026-03-24', 120), 3000, 'CDE-039', 0, 'ALI002', N'Huile végétale 1 L', 5, 5, 5, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 5, 1, 1744, 104, CONVERT(DATETIME, '2026-04-23', 120), 8000, 8720, 1, 7, ''),
  (0, 7, 'CLI003', 'FAV00039', CONVERT(DATETIME, '2026-03-24', 120), 4000, 'CDE-039', 0, 'BOI002', 'Jus d''orange 1 L', 1, 1, 1, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 1, 1, 1180, 105, CONVERT(DATETIME, '2026-04-23', 120), 1000, 1180, 1, 7, ''),
  (0, 6, 'CLI004', 'FAV00040', CONVERT(DATETIME, '2026-04-04', 120), 1000, 'CDE-040', 0, 'KIT001', N'Kit petit-déjeuner', 6, 6, 6, 0, 0, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 6, 1, 2124, 106, CONVERT(DATETIME, '2026-05-04', 120), 10800, 12744, 1, 6, ''),
  (0, 6, 'CLI004', 'FAV00040', CONVERT(DATETIME, '2026-04-04', 120), 2000, 'CDE-040', 0, 'ENT001', 'Savon de Marseille 400 g', 6, 6, 6, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 6, 1, 590, 107, CONVERT(DATETIME, '2026-05-04', 120), 3000, 3540, 1, 6, ''),
  (0, 6, 'CLI004', 'FAV00040', CONVERT(DATETIME, '2026-04-04', 120), 3000, 'CDE-040', 0, 'ALI003', 'Sucre en morceaux 1 kg', 10, 10, 10, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 10, 1, 1180, 108, CONVERT(DATETIME, '2026-05-04', 120), 10000, 11800, 1, 6, ''),
  (0, 6, 'CLI004', 'FAV00040', CONVERT(DATETIME, '2026-04-04', 120), 4000, 'CDE-040', 0, 'BOI003', 'Soda cola 33 cl', 2, 2, 2, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 2, 1, 413, 109, CONVERT(DATETIME, '2026-05-04', 120), 700, 826, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00041', CONVERT(DATETIME, '2026-04-15', 120), 1000, 'CDE-041', 0, 'ALI003', 'Sucre en morceaux 1 kg', 20, 20, 20, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 20, 1, 1180, 110, CONVERT(DATETIME, '2026-05-15', 120), 18000, 21240, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00041', CONVERT(DATETIME, '2026-04-15', 120), 2000, 'CDE-041', 0, 'ALI002', N'Huile végétale 1 L', 12, 12, 12, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 12, 1, 1744, 111, CONVERT(DATETIME, '2026-05-15', 120), 19200, 20928, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00041', CONVERT(DATETIME, '2026-04-15', 120), 3000, 'CDE-041', 0, 'ENT001', 'Savon de Marseille 400 g', 30, 30, 30, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 30, 1, 590, 112, CONVERT(DATETIME, '2026-05-15', 120), 15000, 17700, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00041', CONVERT(DATETIME, '2026-04-15', 120), 4000, 'CDE-041', 0, 'KIT001', N'Kit petit-déjeuner', 5, 5, 5, 5, 1, 1800, 1800, 'C18', 18, 0, 0, 1300, 1300, 0, 0, N'Pièce', 5, 1, 2124, 113, CONVERT(DATETIME, '2026-05-15', 120), 8550, 10089, 1, 6, ''),
  (0, 6, 'CLI007', 'FAV00042', CONVERT(DATETIME, '2026-04-29', 120), 1000, 'CDE-042', 0, 'BOI003', 'Soda cola 33 cl', 5, 5, 5, 0, 0, 350, 350, 'C00', 0, 0, 0, 200, 200, 1, 0, N'Pièce', 5, 1, 350, 114, CONVERT(DATETIME, '2026-05-29', 120), 1750, 1750, 1, 6, ''),
  (0, 6, 'CLI007', 'FAV00042', CONVERT(DATETIME, '2026-04-29', 120), 2000, 'CDE-042', 0, 'ALI003', 'Sucre en morceaux 1 kg', 5, 5, 5, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 700, 700, 1, 0, N'Pièce', 5, 1, 1000, 115, CONVERT(DATETIME, '2026-05-29', 120), 5000, 5000, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00043', CONVERT(DATETIME, '2026-05-12', 120), 1000, 'CDE-043', 0, 'ALI003', 'Sucre en morceaux 1 kg', 12, 12, 12, 5, 1, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 12, 1, 1180, 116, CONVERT(DATETIME, '2026-06-11', 120), 11400, 13452, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00043', CONVERT(DATETIME, '2026-05-12', 120), 2000, 'CDE-043', 0, 'ALI002', N'Huile végétale 1 L', 24, 24, 24, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 24, 1, 1744, 117, CONVERT(DATETIME, '2026-06-11', 120), 38400, 41856, 1, 6, ''),
  (0, 6, 'CLI001', 'FAV00043', CONVERT(DATETIME, '2026-05-12', 120), 3000, 'CDE-043', 0, 'BOI002', 'Jus d''orange 1 L', 2, 2, 2, 10, 1, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 2, 1, 1180, 118, CONVERT(DATETIME, '2026-06-11', 120), 1800, 2124, 1, 6, ''),
  (0, 6, 'CLI002', 'FAV00044', CONVERT(DATETIME, '2026-05-23', 120), 1000, 'CDE-044', 0, 'ENT001', 'Savon de Marseille 400 g', 12, 12, 12, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 12, 1, 590, 119, CONVERT(DATETIME, '2026-06-22', 120), 6000, 7080, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00045', CONVERT(DATETIME, '2026-06-03', 120), 1000, 'CDE-045', 0, 'ALI003', 'Sucre en morceaux 1 kg', 1, 1, 1, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 1, 1, 1180, 120, CONVERT(DATETIME, '2026-07-03', 120), 1000, 1180, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00045', CONVERT(DATETIME, '2026-06-03', 120), 2000, 'CDE-045', 0, 'ENT001', 'Savon de Marseille 400 g', 2, 2, 2, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 2, 1, 590, 121, CONVERT(DATETIME, '2026-07-03', 120), 1000, 1180, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00045', CONVERT(DATETIME, '2026-06-03', 120), 3000, 'CDE-045', 0, 'ALI001', N'Riz parfumé 5 kg', 4, 4, 4, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 4, 1, 4500, 122, CONVERT(DATETIME, '2026-07-03', 120), 18000, 18000, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00046', CONVERT(DATETIME, '2026-05-20', 120), 1000, 'WEB-7781', 0, 'BOI002', 'Jus d''orange 1 L', 3, 3, 3, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 1, 1, N'Pièce', 3, 1, 1180, 123, CONVERT(DATETIME, '2026-06-19', 120), 3000, 3540, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00046', CONVERT(DATETIME, '2026-05-20', 120), 2000, 'WEB-7781', 0, 'SRV001', N'Livraison à domicile', 1, 1, 1, 0, 0, 2000, 2000, 'C18', 18, 0, 0, 0, 0, 0, 0, 'Heure', 1, 1, 2360, 124, CONVERT(DATETIME, '2026-06-19', 120), 2000, 2360, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00046', CONVERT(DATETIME, '2026-05-20', 120), 3000, 'WEB-7781', 0, NULL, 'Transport', 1, 1, 1, 0, 0, 5000, 5000, 'C18', 18, 0, 0, 0, 0, 0, 0, NULL, 1, 1, 5900, 125, CONVERT(DATETIME, '2026-06-19', 120), 5000, 5900, 1, 6, ''),
  (0, 6, 'CLI003', 'FAV00046', CONVERT(DATETIME, '2026-05-20', 120), 4000, 'WEB-7781', 0, NULL, 'Merci pour votre confiance', 0, 0, 0, 0, 0, 0, 0, NULL, 0, 0, 0, 0, 0, 0, 0, NULL, 0, 1, 0, 126, CONVERT(DATETIME, '2026-06-19', 120), 0, 0, 1, 6, ''),
  (0, 6, 'CLIDIV', 'FAV00047', CONVERT(DATETIME, '2026-06-15', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 6, 6, 6, 0, 0, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 6, 1, 472, 127, CONVERT(DATETIME, '2026-06-15', 120), 2400, 2832, 1, 6, ''),
  (0, 6, 'CLIDIV', 'FAV00047', CONVERT(DATETIME, '2026-06-15', 120), 2000, NULL, 0, 'ALI003', 'Sucre en morceaux 1 kg', 2, 2, 2, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 2, 1, 1180, 128, CONVERT(DATETIME, '2026-06-15', 120), 2000, 2360, 1, 6, ''),
  (0, 6, 'CLIDIV', 'FAV00048', CONVERT(DATETIME, '2026-06-15', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 4, 4, 4, 0, 0, 500, 500, 'C18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 4, 1, 590, 129, CONVERT(DATETIME, '2026-06-15', 120), 2000, 2360, 1, 6, ''),
  (0, 0, 'CLI001', 'DEV00001', CONVERT(DATETIME, '2025-10-13', 120), 1000, 'AO-01', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 0, 5, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 0, 0, N'Pièce', 30, 1, 472, 130, CONVERT(DATETIME, '1900-01-01', 120), 11400, 13452, 1, 0, ''),
  (0, 0, 'CLI001', 'DEV00001', CONVERT(DATETIME, '2025-10-13', 120), 2000, 'AO-01', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 0, 5, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 0, 0, N'Pièce', 30, 1, 413, 131, CONVERT(DATETIME, '1900-01-01', 120), 9975, 11770.5, 1, 0, ''),
  (0, 1, 'CLI001', 'BCV00001', CONVERT(DATETIME, '2025-10-20', 120), 1000, 'AO-01', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 0, 5, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 0, 0, N'Pièce', 30, 1, 472, 132, CONVERT(DATETIME, '1900-01-01', 120), 11400, 13452, 1, 1, ''),
  (0, 1, 'CLI001', 'BCV00001', CONVERT(DATETIME, '2025-10-20', 120), 2000, 'AO-01', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 0, 5, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 0, 0, N'Pièce', 30, 1, 413, 133, CONVERT(DATETIME, '1900-01-01', 120), 9975, 11770.5, 1, 1, ''),
  (0, 3, 'CLI001', 'BLV00001', CONVERT(DATETIME, '2025-10-31', 120), 1000, 'AO-01', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 30, 5, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 30, 1, 472, 134, CONVERT(DATETIME, '2025-10-31', 120), 11400, 13452, 1, 3, ''),
  (0, 3, 'CLI001', 'BLV00001', CONVERT(DATETIME, '2025-10-31', 120), 2000, 'AO-01', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 30, 5, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 30, 1, 413, 135, CONVERT(DATETIME, '2025-10-31', 120), 9975, 11770.5, 1, 3, ''),
  (0, 7, 'CLI001', 'FAV00049', CONVERT(DATETIME, '2025-11-03', 120), 1000, 'AO-01', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 30, 5, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 30, 1, 472, 136, CONVERT(DATETIME, '2025-12-18', 120), 11400, 13452, 1, 7, ''),
  (0, 7, 'CLI001', 'FAV00049', CONVERT(DATETIME, '2025-11-03', 120), 2000, 'AO-01', 0, 'BOI003', 'Soda cola 33 cl', 30, 30, 30, 5, 1, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 30, 1, 413, 137, CONVERT(DATETIME, '2025-12-18', 120), 9975, 11770.5, 1, 7, ''),
  (0, 0, 'CLI002', 'DEV00002', CONVERT(DATETIME, '2026-01-19', 120), 1000, 'AO-02', 0, 'BOI003', 'Soda cola 33 cl', 10, 10, 0, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 0, 0, N'Pièce', 10, 1, 413, 138, CONVERT(DATETIME, '1900-01-01', 120), 3500, 4130, 1, 0, ''),
  (0, 0, 'CLI002', 'DEV00002', CONVERT(DATETIME, '2026-01-19', 120), 2000, 'AO-02', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 0, 10, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 0, 0, N'Pièce', 30, 1, 472, 139, CONVERT(DATETIME, '1900-01-01', 120), 10800, 12744, 1, 0, ''),
  (0, 1, 'CLI002', 'BCV00002', CONVERT(DATETIME, '2026-01-26', 120), 1000, 'AO-02', 0, 'BOI003', 'Soda cola 33 cl', 10, 10, 0, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 0, 0, N'Pièce', 10, 1, 413, 140, CONVERT(DATETIME, '1900-01-01', 120), 3500, 4130, 1, 1, ''),
  (0, 1, 'CLI002', 'BCV00002', CONVERT(DATETIME, '2026-01-26', 120), 2000, 'AO-02', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 0, 10, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 0, 0, N'Pièce', 30, 1, 472, 141, CONVERT(DATETIME, '1900-01-01', 120), 10800, 12744, 1, 1, ''),
  (0, 3, 'CLI002', 'BLV00002', CONVERT(DATETIME, '2026-02-06', 120), 1000, 'AO-02', 0, 'BOI003', 'Soda cola 33 cl', 10, 10, 10, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 10, 1, 413, 142, CONVERT(DATETIME, '2026-02-06', 120), 3500, 4130, 1, 3, ''),
  (0, 3, 'CLI002', 'BLV00002', CONVERT(DATETIME, '2026-02-06', 120), 2000, 'AO-02', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 30, 10, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 30, 1, 472, 143, CONVERT(DATETIME, '2026-02-06', 120), 10800, 12744, 1, 3, ''),
  (0, 7, 'CLI002', 'FAV00050', CONVERT(DATETIME, '2026-02-09', 120), 1000, 'AO-02', 0, 'BOI003', 'Soda cola 33 cl', 10, 10, 10, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 10, 1, 413, 144, CONVERT(DATETIME, '2026-03-26', 120), 3500, 4130, 1, 7, ''),
  (0, 7, 'CLI002', 'FAV00050', CONVERT(DATETIME, '2026-02-09', 120), 2000, 'AO-02', 0, 'BOI001', N'Eau minérale 1,5 L', 30, 30, 30, 10, 1, 400, 400, 'C18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 30, 1, 472, 145, CONVERT(DATETIME, '2026-03-26', 120), 10800, 12744, 1, 7, ''),
  (0, 0, 'CLI004', 'DEV00003', CONVERT(DATETIME, '2026-03-23', 120), 1000, 'AO-03', 0, 'ALI001', N'Riz parfumé 5 kg', 24, 24, 0, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 0, 0, 'Sac', 24, 1, 4500, 146, CONVERT(DATETIME, '1900-01-01', 120), 108000, 108000, 1, 0, ''),
  (0, 0, 'CLI004', 'DEV00003', CONVERT(DATETIME, '2026-03-23', 120), 2000, 'AO-03', 0, 'ALI002', N'Huile végétale 1 L', 10, 10, 0, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 10, 1, 1744, 147, CONVERT(DATETIME, '1900-01-01', 120), 16000, 17440, 1, 0, ''),
  (0, 1, 'CLI004', 'BCV00003', CONVERT(DATETIME, '2026-03-30', 120), 1000, 'AO-03', 0, 'ALI001', N'Riz parfumé 5 kg', 24, 24, 0, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 0, 0, 'Sac', 24, 1, 4500, 148, CONVERT(DATETIME, '1900-01-01', 120), 108000, 108000, 1, 1, ''),
  (0, 1, 'CLI004', 'BCV00003', CONVERT(DATETIME, '2026-03-30', 120), 2000, 'AO-03', 0, 'ALI002', N'Huile végétale 1 L', 10, 10, 0, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 10, 1, 1744, 149, CONVERT(DATETIME, '1900-01-01', 120), 16000, 17440, 1, 1, ''),
  (0, 3, 'CLI004', 'BLV00003', CONVERT(DATETIME, '2026-04-10', 120), 1000, 'AO-03', 0, 'ALI001', N'Riz parfumé 5 kg', 24, 24, 24, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 24, 1, 4500, 150, CONVERT(DATETIME, '2026-04-10', 120), 108000, 108000, 1, 3, ''),
  (0, 3, 'CLI004', 'BLV00003', CONVERT(DATETIME, '2026-04-10', 120), 2000, 'AO-03', 0, 'ALI002', N'Huile végétale 1 L', 10, 10, 10, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 10, 1, 1744, 151, CONVERT(DATETIME, '2026-04-10', 120), 16000, 17440, 1, 3, ''),
  (0, 6, 'CLI004', 'FAV00051', CONVERT(DATETIME, '2026-04-13', 120), 1000, 'AO-03', 0, 'ALI001', N'Riz parfumé 5 kg', 24, 24, 24, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 24, 1, 4500, 152, CONVERT(DATETIME, '2026-05-28', 120), 108000, 108000, 1, 6, ''),
  (0, 6, 'CLI004', 'FAV00051', CONVERT(DATETIME, '2026-04-13', 120), 2000, 'AO-03', 0, 'ALI002', N'Huile végétale 1 L', 10, 10, 10, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 1, 0, 'Litre', 10, 1, 1744, 153, CONVERT(DATETIME, '2026-05-28', 120), 16000, 17440, 1, 6, ''),
  (0, 0, 'CLI001', 'DEV00004', CONVERT(DATETIME, '2026-05-04', 120), 1000, 'AO-04', 0, 'ENT001', 'Savon de Marseille 400 g', 10, 10, 0, 10, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 0, 0, N'Pièce', 10, 1, 590, 154, CONVERT(DATETIME, '1900-01-01', 120), 4500, 5310, 1, 0, ''),
  (0, 0, 'CLI001', 'DEV00004', CONVERT(DATETIME, '2026-05-04', 120), 2000, 'AO-04', 0, 'ALI002', N'Huile végétale 1 L', 6, 6, 0, 5, 1, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 6, 1, 1744, 155, CONVERT(DATETIME, '1900-01-01', 120), 9120, 9940.8, 1, 0, ''),
  (0, 1, 'CLI001', 'BCV00004', CONVERT(DATETIME, '2026-05-11', 120), 1000, 'AO-04', 0, 'ENT001', 'Savon de Marseille 400 g', 10, 10, 0, 10, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 0, 0, N'Pièce', 10, 1, 590, 156, CONVERT(DATETIME, '1900-01-01', 120), 4500, 5310, 1, 1, ''),
  (0, 1, 'CLI001', 'BCV00004', CONVERT(DATETIME, '2026-05-11', 120), 2000, 'AO-04', 0, 'ALI002', N'Huile végétale 1 L', 6, 6, 0, 5, 1, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 6, 1, 1744, 157, CONVERT(DATETIME, '1900-01-01', 120), 9120, 9940.8, 1, 1, ''),
  (0, 0, 'CLI005', 'DEV00005', CONVERT(DATETIME, '2025-07-07', 120), 1000, 'DEV-0707', 0, 'BOI002', 'Jus d''orange 1 L', 5, 5, 0, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 0, 0, N'Pièce', 5, 1, 1180, 158, CONVERT(DATETIME, '1900-01-01', 120), 5000, 5900, 1, 0, ''),
  (0, 0, 'CLI005', 'DEV00005', CONVERT(DATETIME, '2025-07-07', 120), 2000, 'DEV-0707', 0, 'BOI003', 'Soda cola 33 cl', 12, 12, 0, 0, 0, 350, 350, 'C18', 18, 0, 0, 200, 200, 0, 0, N'Pièce', 12, 1, 413, 159, CONVERT(DATETIME, '1900-01-01', 120), 4200, 4956, 1, 0, ''),
  (0, 0, 'CLI003', 'DEV00006', CONVERT(DATETIME, '2026-01-19', 120), 1000, 'DEV-0119', 0, 'ALI002', N'Huile végétale 1 L', 1, 1, 0, 0, 0, 1600, 1600, 'C09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 1, 1, 1744, 160, CONVERT(DATETIME, '1900-01-01', 120), 1600, 1744, 1, 0, ''),
  (0, 0, 'CLI003', 'DEV00006', CONVERT(DATETIME, '2026-01-19', 120), 2000, 'DEV-0119', 0, 'ALI001', N'Riz parfumé 5 kg', 3, 3, 0, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 0, 0, 'Sac', 3, 1, 4500, 161, CONVERT(DATETIME, '1900-01-01', 120), 13500, 13500, 1, 0, ''),
  (0, 0, 'CLI002', 'DEV00007', CONVERT(DATETIME, '2026-03-02', 120), 1000, 'DEV-0302', 0, 'ENT001', 'Savon de Marseille 400 g', 20, 20, 0, 10, 1, 500, 500, 'C18', 18, 0, 0, 300, 300, 0, 0, N'Pièce', 20, 1, 590, 162, CONVERT(DATETIME, '1900-01-01', 120), 9000, 10620, 1, 0, ''),
  (0, 0, 'CLI002', 'DEV00007', CONVERT(DATETIME, '2026-03-02', 120), 2000, 'DEV-0302', 0, 'ALI001', N'Riz parfumé 5 kg', 30, 30, 0, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 0, 0, 'Sac', 30, 1, 4500, 163, CONVERT(DATETIME, '1900-01-01', 120), 135000, 135000, 1, 0, ''),
  (0, 0, 'CLI007', 'DEV00008', CONVERT(DATETIME, '2026-06-08', 120), 1000, 'DEV-0608', 0, 'ALI003', 'Sucre en morceaux 1 kg', 5, 5, 0, 0, 0, 1000, 1000, 'C00', 0, 0, 0, 700, 700, 0, 0, N'Pièce', 5, 1, 1000, 164, CONVERT(DATETIME, '1900-01-01', 120), 5000, 5000, 1, 0, ''),
  (0, 0, 'CLI007', 'DEV00008', CONVERT(DATETIME, '2026-06-08', 120), 2000, 'DEV-0608', 0, 'BOI001', N'Eau minérale 1,5 L', 5, 5, 0, 0, 0, 400, 400, 'C00', 0, 0, 0, 250, 250, 0, 0, N'Pièce', 5, 1, 400, 165, CONVERT(DATETIME, '1900-01-01', 120), 2000, 2000, 1, 0, ''),
  (0, 5, 'CLI004', 'AVV00001', CONVERT(DATETIME, '2025-02-23', 120), 1000, 'CDE-004', 0, 'BOI002', 'Jus d''orange 1 L', -2, -2, 0, 0, 0, 1000, 1000, 'C18', 18, 0, 0, 600, 600, 0, 0, N'Pièce', -2, 1, 1180, 166, CONVERT(DATETIME, '1900-01-01', 120), -2000, -2360, 1, 5, ''),
  (0, 5, 'CLI002', 'AVV00002', CONVERT(DATETIME, '2026-03-25', 120), 1000, 'CDE-038', 0, 'ALI001', N'Riz parfumé 5 kg', -2, -2, 0, 0, 0, 4500, 4500, 'C00', 0, 0, 0, 3500, 3500, 0, 0, 'Sac', -2, 1, 4500, 167, CONVERT(DATETIME, '1900-01-01', 120), -9000, -9000, 1, 5, ''),
  (1, 17, 'FRS001', 'FAA00001', CONVERT(DATETIME, '2025-01-15', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 120, 120, 120, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 120, 1, 295, 168, CONVERT(DATETIME, '2025-02-14', 120), 30000, 35400, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00001', CONVERT(DATETIME, '2025-01-15', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 200, 200, 200, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 200, 1, 708, 169, CONVERT(DATETIME, '2025-02-14', 120), 120000, 141600, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00001', CONVERT(DATETIME, '2025-01-15', 120), 3000, NULL, 0, 'BOI003', 'Soda cola 33 cl', 50, 50, 50, 0, 0, 200, 200, 'D18', 18, 0, 0, 200, 200, 1, 0, N'Pièce', 50, 1, 236, 170, CONVERT(DATETIME, '2025-02-14', 120), 10000, 11800, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00002', CONVERT(DATETIME, '2025-02-24', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 50, 50, 50, 0, 0, 3500, 3500, 'D18', 18, 0, 0, 3500, 3500, 1, 0, 'Sac', 50, 1, 4130, 171, CONVERT(DATETIME, '2025-03-26', 120), 175000, 206500, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00003', CONVERT(DATETIME, '2025-04-05', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 50, 50, 50, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 50, 1, 354, 172, CONVERT(DATETIME, '2025-05-05', 120), 15000, 17700, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00003', CONVERT(DATETIME, '2025-04-05', 120), 2000, NULL, 0, 'ENT002', N'Détergent en poudre 2 kg', 200, 200, 200, 0, 0, 1800, 1800, 'D18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 200, 1, 2124, 173, CONVERT(DATETIME, '2025-05-05', 120), 360000, 424800, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00004', CONVERT(DATETIME, '2025-05-05', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 100, 100, 100, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 100, 1, 295, 174, CONVERT(DATETIME, '2025-06-04', 120), 25000, 29500, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00004', CONVERT(DATETIME, '2025-05-05', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 200, 200, 200, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 200, 1, 708, 175, CONVERT(DATETIME, '2025-06-04', 120), 120000, 141600, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00005', CONVERT(DATETIME, '2025-06-04', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 200, 200, 200, 0, 0, 3500, 3500, 'D18', 18, 0, 0, 3500, 3500, 1, 0, 'Sac', 200, 1, 4130, 176, CONVERT(DATETIME, '2025-07-04', 120), 700000, 826000, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00005', CONVERT(DATETIME, '2025-06-04', 120), 2000, NULL, 0, 'ALI003', 'Sucre en morceaux 1 kg', 50, 50, 50, 0, 0, 700, 700, 'D18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 50, 1, 826, 177, CONVERT(DATETIME, '2025-07-04', 120), 35000, 41300, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00006', CONVERT(DATETIME, '2025-07-09', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 50, 50, 50, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 50, 1, 354, 178, CONVERT(DATETIME, '2025-08-08', 120), 15000, 17700, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00006', CONVERT(DATETIME, '2025-07-09', 120), 2000, NULL, 0, 'ENT002', N'Détergent en poudre 2 kg', 200, 200, 200, 0, 0, 1800, 1800, 'D18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 200, 1, 2124, 179, CONVERT(DATETIME, '2025-08-08', 120), 360000, 424800, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00007', CONVERT(DATETIME, '2025-08-13', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 100, 100, 100, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 100, 1, 295, 180, CONVERT(DATETIME, '2025-09-12', 120), 25000, 29500, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00008', CONVERT(DATETIME, '2025-09-17', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 200, 200, 200, 0, 0, 3500, 3500, 'D18', 18, 0, 0, 3500, 3500, 1, 0, 'Sac', 200, 1, 4130, 181, CONVERT(DATETIME, '2025-10-17', 120), 700000, 826000, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00008', CONVERT(DATETIME, '2025-09-17', 120), 2000, NULL, 0, 'ALI003', 'Sucre en morceaux 1 kg', 100, 100, 100, 0, 0, 700, 700, 'D18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 100, 1, 826, 182, CONVERT(DATETIME, '2025-10-17', 120), 70000, 82600, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00009', CONVERT(DATETIME, '2025-10-22', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 50, 50, 50, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 50, 1, 354, 183, CONVERT(DATETIME, '2025-11-21', 120), 15000, 17700, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00009', CONVERT(DATETIME, '2025-10-22', 120), 2000, NULL, 0, 'ENT002', N'Détergent en poudre 2 kg', 100, 100, 100, 0, 0, 1800, 1800, 'D18', 18, 0, 0, 1800, 1800, 1, 0, N'Pièce', 100, 1, 2124, 184, CONVERT(DATETIME, '2025-11-21', 120), 180000, 212400, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00010', CONVERT(DATETIME, '2025-11-21', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 200, 200, 200, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 200, 1, 295, 185, CONVERT(DATETIME, '2025-12-21', 120), 50000, 59000, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00010', CONVERT(DATETIME, '2025-11-21', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 50, 50, 50, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 50, 1, 708, 186, CONVERT(DATETIME, '2025-12-21', 120), 30000, 35400, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00011', CONVERT(DATETIME, '2025-12-31', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 100, 100, 100, 0, 0, 3500, 3500, 'D18', 18, 0, 0, 3500, 3500, 1, 0, 'Sac', 100, 1, 4130, 187, CONVERT(DATETIME, '2026-01-30', 120), 350000, 413000, 1, 17, ''),
  (1, 17, 'FRS004', 'FAA00012', CONVERT(DATETIME, '2026-01-30', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 200, 200, 200, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 200, 1, 354, 188, CONVERT(DATETIME, '2026-03-01', 120), 60000, 70800, 1, 17, ''),
  (1, 17, 'FRS001', 'FAA00013', CONVERT(DATETIME, '2026-03-01', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 120, 120, 120, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 120, 1, 295, 189, CONVERT(DATETIME, '2026-03-31', 120), 30000, 35400, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00014', CONVERT(DATETIME, '2026-03-31', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 50, 50, 50, 0, 0, 3500, 3500, 'D18', 18, 0, 0, 3500, 3500, 1, 0, 'Sac', 50, 1, 4130, 190, CONVERT(DATETIME, '2026-04-30', 120), 175000, 206500, 1, 17, ''),
  (1, 17, 'FRS002', 'FAA00014', CONVERT(DATETIME, '2026-03-31', 120), 2000, NULL, 0, 'ALI003', 'Sucre en morceaux 1 kg', 100, 100, 100, 0, 0, 700, 700, 'D18', 18, 0, 0, 700, 700, 1, 0, N'Pièce', 100, 1, 826, 191, CONVERT(DATETIME, '2026-04-30', 120), 70000, 82600, 1, 17, ''),
  (1, 11, 'FRS004', 'BCA00001', CONVERT(DATETIME, '2026-04-20', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 100, 100, 0, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 0, 0, N'Pièce', 100, 1, 354, 192, CONVERT(DATETIME, '1900-01-01', 120), 30000, 35400, 1, 11, ''),
  (1, 13, 'FRS004', 'BRA00001', CONVERT(DATETIME, '2026-04-28', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 100, 100, 100, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 100, 1, 354, 193, CONVERT(DATETIME, '1900-01-01', 120), 30000, 35400, 1, 13, ''),
  (1, 16, 'FRS004', 'FAA00015', CONVERT(DATETIME, '2026-04-30', 120), 1000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 100, 100, 100, 0, 0, 300, 300, 'D18', 18, 0, 0, 300, 300, 1, 0, N'Pièce', 100, 1, 354, 194, CONVERT(DATETIME, '2026-05-30', 120), 30000, 35400, 1, 16, ''),
  (1, 11, 'FRS001', 'BCA00002', CONVERT(DATETIME, '2026-05-25', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 100, 100, 0, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 0, 0, N'Pièce', 100, 1, 295, 195, CONVERT(DATETIME, '1900-01-01', 120), 25000, 29500, 1, 11, ''),
  (1, 11, 'FRS001', 'BCA00002', CONVERT(DATETIME, '2026-05-25', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 50, 50, 0, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 0, 0, N'Pièce', 50, 1, 708, 196, CONVERT(DATETIME, '1900-01-01', 120), 30000, 35400, 1, 11, ''),
  (1, 13, 'FRS001', 'BRA00002', CONVERT(DATETIME, '2026-06-02', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 100, 100, 100, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 100, 1, 295, 197, CONVERT(DATETIME, '1900-01-01', 120), 25000, 29500, 1, 13, ''),
  (1, 13, 'FRS001', 'BRA00002', CONVERT(DATETIME, '2026-06-02', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 50, 50, 50, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 50, 1, 708, 198, CONVERT(DATETIME, '1900-01-01', 120), 30000, 35400, 1, 13, ''),
  (1, 16, 'FRS001', 'FAA00016', CONVERT(DATETIME, '2026-06-04', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 100, 100, 100, 0, 0, 250, 250, 'D18', 18, 0, 0, 250, 250, 1, 0, N'Pièce', 100, 1, 295, 199, CONVERT(DATETIME, '2026-07-04', 120), 25000, 29500, 1, 16, ''),
  (1, 16, 'FRS001', 'FAA00016', CONVERT(DATETIME, '2026-06-04', 120), 2000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 50, 50, 50, 0, 0, 600, 600, 'D18', 18, 0, 0, 600, 600, 1, 0, N'Pièce', 50, 1, 708, 200, CONVERT(DATETIME, '2026-07-04', 120), 30000, 35400, 1, 16, '')
GO

INSERT INTO F_DOCLIGNE (DO_Domaine, DO_Type, CT_Num, DO_Piece, DO_Date, DL_Ligne, DO_Ref, DL_TNomencl, AR_Ref, DL_Design, DL_Qte, DL_QteBC, DL_QteBL, DL_Remise01REM_Valeur, DL_Remise01REM_Type, DL_PrixUnitaire, DL_PUBC, DL_CodeTaxe1, DL_Taxe1, DL_TypeTaux1, DL_TypeTaxe1, DL_PrixRU, DL_CMUP, DL_MvtStock, DT_No, EU_Enumere, EU_Qte, DE_No, DL_PUTTC, DL_No, DO_DateLivr, DL_MontantHT, DL_MontantTTC, DL_Valorise, DO_DocType, PF_Num) VALUES
  (1, 16, 'FRS003', 'FAA00017', CONVERT(DATETIME, '2026-06-03', 120), 1000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 40, 40, 40, 0, 0, 3200, 3200, NULL, 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 40, 1, 3200, 201, CONVERT(DATETIME, '2026-06-21', 120), 128000, 128000, 1, 16, ''),
  (1, 16, 'FRS003', 'FAA00017', CONVERT(DATETIME, '2026-06-03', 120), 2000, NULL, 0, 'ALI001', N'Riz parfumé 5 kg', 10, 10, 10, 5, 1, 3200, 3200, NULL, 0, 0, 0, 3500, 3500, 1, 0, 'Sac', 10, 1, 3200, 202, CONVERT(DATETIME, '2026-06-21', 120), 30400, 30400, 1, 16, ''),
  (1, 11, 'FRS002', 'BCA00003', CONVERT(DATETIME, '2026-06-12', 120), 1000, NULL, 0, 'ALI002', N'Huile végétale 1 L', 100, 100, 0, 0, 0, 1200, 1200, 'D09', 9, 0, 0, 1200, 1200, 0, 0, 'Litre', 100, 1, 1308, 203, CONVERT(DATETIME, '1900-01-01', 120), 120000, 130800, 1, 11, ''),
  (2, 0, 'FRS001', 'MSE00001', CONVERT(DATETIME, '2026-02-16', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 60, 60, 0, 0, 0, 250, 250, NULL, 0, 0, 0, 250, 250, 1, 0, N'Pièce', 60, 1, 250, 204, CONVERT(DATETIME, '1900-01-01', 120), 15000, 15000, 1, 0, ''),
  (2, 1, NULL, 'MSS00001', CONVERT(DATETIME, '2026-04-07', 120), 1000, NULL, 0, 'BOI002', 'Jus d''orange 1 L', 12, 12, 0, 0, 0, 600, 600, NULL, 0, 0, 0, 600, 600, 1, 0, N'Pièce', 12, 1, 600, 205, CONVERT(DATETIME, '1900-01-01', 120), 7200, 7200, 1, 1, ''),
  (2, 1, NULL, 'MSS00001', CONVERT(DATETIME, '2026-04-07', 120), 2000, NULL, 0, 'ENT001', 'Savon de Marseille 400 g', 5, 5, 0, 0, 0, 300, 300, NULL, 0, 0, 0, 300, 300, 1, 0, N'Pièce', 5, 1, 300, 206, CONVERT(DATETIME, '1900-01-01', 120), 1500, 1500, 1, 1, ''),
  (2, 2, NULL, 'MST00001', CONVERT(DATETIME, '2026-05-11', 120), 1000, NULL, 0, 'BOI001', N'Eau minérale 1,5 L', 48, 48, 0, 0, 0, 250, 250, NULL, 0, 0, 0, 250, 250, 1, 0, N'Pièce', 48, 1, 250, 207, CONVERT(DATETIME, '1900-01-01', 120), 12000, 12000, 1, 2, ''),
  (2, 2, NULL, 'MST00002', CONVERT(DATETIME, '2026-06-09', 120), 1000, NULL, 0, 'ALI002', N'Huile végétale 1 L', 20, 20, 0, 0, 0, 1200, 1200, NULL, 0, 0, 0, 1200, 1200, 1, 0, 'Litre', 20, 2, 1200, 208, CONVERT(DATETIME, '1900-01-01', 120), 24000, 24000, 1, 2, '')
GO

-- Free field BON_COMMANDE of F_DOCENTETE.
INSERT INTO cbSysLibre (CB_File, CB_Name, CB_Pos, CB_Type, CB_Len) VALUES
  ('F_DOCENTETE', 'BON_COMMANDE', 1, 9, 69)
GO

-- Free information of the header of the web invoice.
INSERT INTO F_DOCENTETEINFOS (DO_Domaine, DO_Type, DO_Piece, DI_Code, DI_Intitule, DI_Valeur) VALUES
  (0, 6, 'FAV00048', 1, 'Mode de livraison', 'Express'),
  (0, 6, 'FAV00048', 2, 'BON_COMMANDE', 'BC-ANCIEN'),
  (0, 6, 'FAV00048', 3, N'Régime', 'TEE')
GO

INSERT INTO F_DOCENTETETEXT (ET_No, ET_Text) VALUES
  (1, N'Livraison effectuée<br/>au magasin central.
Merci.')
GO

INSERT INTO F_DOCLIGNEINFOS (DL_No, DC_Code, DC_Intitule, DC_Valeur) VALUES
  (129, 1, 'Lot', 'L2026-05')
GO

INSERT INTO F_DOCLIGNETEXT (DT_No, DT_Text) VALUES
  (1, N'Emballage cadeau demandé')
GO

-- Due dates of invoices with their payment label.
INSERT INTO F_DOCREGL (DR_No, DO_Domaine, DO_Type, DO_Piece, DR_TypeRegl, DR_Date, DR_Libelle, DR_Pourcent, DR_Montant, DR_Equil, DR_Regle, N_Reglement) VALUES
  (1, 0, 7, 'FAV00001', 2, CONVERT(DATETIME, '2025-02-05', 120), N'Chèque', 100, 101313.6, 1, 1, 2),
  (2, 0, 7, 'FAV00002', 2, CONVERT(DATETIME, '2025-02-18', 120), N'Chèque', 100, 71020, 1, 1, 2),
  (3, 0, 7, 'FAV00003', 2, CONVERT(DATETIME, '2025-03-03', 120), 'Mobile money Wave', 100, 11476, 1, 1, 2),
  (4, 0, 7, 'FAV00004', 1, CONVERT(DATETIME, '2025-03-15', 120), 'Virement bancaire', 100, 17700, 1, 1, 1),
  (5, 0, 7, 'FAV00005', 1, CONVERT(DATETIME, '2025-03-28', 120), 'Virement bancaire', 100, 47200, 1, 0, 1),
  (6, 0, 7, 'FAV00006', 2, CONVERT(DATETIME, '2025-04-08', 120), N'Chèque', 100, 70000, 1, 1, 2),
  (7, 0, 7, 'FAV00007', 0, CONVERT(DATETIME, '2025-04-20', 120), N'Espèces', 100, 6962, 1, 1, 0),
  (8, 0, 7, 'FAV00008', 4, CONVERT(DATETIME, '2025-05-04', 120), 'Carte bancaire', 100, 43896, 1, 1, 4),
  (9, 0, 7, 'FAV00009', 0, CONVERT(DATETIME, '2025-05-15', 120), 'Mobile money Wave', 100, 34080, 1, 1, 0),
  (10, 0, 7, 'FAV00010', 2, CONVERT(DATETIME, '2025-05-29', 120), N'Chèque', 100, 64852, 1, 1, 2),
  (11, 0, 7, 'FAV00011', 2, CONVERT(DATETIME, '2025-06-09', 120), N'Chèque', 100, 42040, 1, 1, 2),
  (12, 0, 7, 'FAV00012', 2, CONVERT(DATETIME, '2025-06-21', 120), N'Chèque', 100, 26900, 1, 1, 2),
  (13, 0, 7, 'FAV00013', 1, CONVERT(DATETIME, '2025-06-30', 120), 'Virement bancaire', 100, 22610, 1, 1, 1),
  (14, 0, 7, 'FAV00014', 1, CONVERT(DATETIME, '2025-07-12', 120), 'Virement bancaire', 100, 47088, 1, 1, 1),
  (15, 0, 7, 'FAV00015', 2, CONVERT(DATETIME, '2025-07-25', 120), 'Mobile money Wave', 100, 4130, 1, 1, 2),
  (16, 0, 7, 'FAV00016', 4, CONVERT(DATETIME, '2025-08-06', 120), 'Carte bancaire', 100, 20709, 1, 1, 4),
  (17, 0, 7, 'FAV00017', 0, CONVERT(DATETIME, '2025-08-18', 120), N'Espèces', 100, 3540, 1, 1, 0),
  (18, 0, 7, 'FAV00018', 0, CONVERT(DATETIME, '2025-09-01', 120), N'Espèces', 100, 29100, 1, 1, 0),
  (19, 0, 7, 'FAV00019', 0, CONVERT(DATETIME, '2025-09-15', 120), N'Espèces', 100, 1864.4, 1, 1, 0),
  (20, 0, 7, 'FAV00020', 4, CONVERT(DATETIME, '2025-09-24', 120), 'Carte bancaire', 100, 51824.5, 1, 1, 4),
  (21, 0, 7, 'FAV00021', 1, CONVERT(DATETIME, '2025-10-03', 120), 'Mobile money Wave', 100, 22420, 1, 0, 1),
  (22, 0, 7, 'FAV00022', 2, CONVERT(DATETIME, '2025-10-14', 120), N'Chèque', 100, 4248, 1, 1, 2),
  (23, 0, 7, 'FAV00023', 4, CONVERT(DATETIME, '2025-10-26', 120), 'Carte bancaire', 100, 35598, 1, 1, 4),
  (24, 0, 7, 'FAV00024', 1, CONVERT(DATETIME, '2025-11-04', 120), 'Virement bancaire', 100, 73200, 1, 1, 1),
  (25, 0, 7, 'FAV00025', 0, CONVERT(DATETIME, '2025-11-16', 120), N'Espèces', 100, 126480, 1, 1, 0),
  (26, 0, 7, 'FAV00026', 4, CONVERT(DATETIME, '2025-11-25', 120), 'Carte bancaire', 100, 32900, 1, 1, 4),
  (27, 0, 7, 'FAV00049', 1, CONVERT(DATETIME, '2025-12-18', 120), 'Virement bancaire', 100, 25222.5, 1, 1, 1),
  (28, 0, 7, 'FAV00027', 2, CONVERT(DATETIME, '2025-12-07', 120), 'Mobile money Wave', 100, 15222, 1, 1, 2),
  (29, 0, 7, 'FAV00028', 4, CONVERT(DATETIME, '2025-12-21', 120), 'Carte bancaire', 100, 56510, 1, 1, 4),
  (30, 0, 7, 'FAV00029', 1, CONVERT(DATETIME, '2026-01-01', 120), 'Virement bancaire', 100, 80796, 1, 1, 1),
  (31, 0, 7, 'FAV00030', 2, CONVERT(DATETIME, '2026-01-13', 120), N'Chèque', 100, 68000, 1, 1, 2),
  (32, 0, 7, 'FAV00031', 0, CONVERT(DATETIME, '2026-01-24', 120), N'Espèces', 100, 181207.2, 1, 1, 0),
  (33, 0, 7, 'FAV00032', 2, CONVERT(DATETIME, '2026-02-05', 120), N'Chèque', 100, 14620, 1, 1, 2),
  (34, 0, 7, 'FAV00033', 1, CONVERT(DATETIME, '2026-02-14', 120), 'Mobile money Wave', 100, 9860, 1, 1, 1),
  (35, 0, 7, 'FAV00034', 4, CONVERT(DATETIME, '2026-02-26', 120), 'Carte bancaire', 100, 63150, 1, 1, 4),
  (36, 0, 7, 'FAV00035', 4, CONVERT(DATETIME, '2026-03-10', 120), 'Carte bancaire', 100, 14160, 1, 1, 4),
  (37, 0, 7, 'FAV00050', 2, CONVERT(DATETIME, '2026-03-26', 120), N'Chèque', 100, 16874, 1, 1, 2),
  (38, 0, 7, 'FAV00036', 1, CONVERT(DATETIME, '2026-03-24', 120), 'Virement bancaire', 100, 148000, 1, 1, 1),
  (39, 0, 7, 'FAV00037', 1, CONVERT(DATETIME, '2026-04-02', 120), 'Virement bancaire', 100, 17841.6, 1, 1, 1),
  (40, 0, 7, 'FAV00038', 2, CONVERT(DATETIME, '2026-04-14', 120), N'Chèque', 100, 80454, 1, 1, 2),
  (41, 0, 7, 'FAV00039', 1, CONVERT(DATETIME, '2026-04-23', 120), 'Mobile money Wave', 100, 18750, 1, 1, 1),
  (42, 0, 6, 'FAV00040', 2, CONVERT(DATETIME, '2026-05-04', 120), N'Chèque', 100, 28910, 1, 1, 2),
  (43, 0, 6, 'FAV00051', 1, CONVERT(DATETIME, '2026-05-28', 120), 'Virement bancaire', 100, 125440, 1, 1, 1),
  (44, 0, 6, 'FAV00041', 1, CONVERT(DATETIME, '2026-05-15', 120), 'Virement bancaire', 100, 69957, 1, 1, 1),
  (45, 0, 6, 'FAV00042', 1, CONVERT(DATETIME, '2026-05-29', 120), 'Virement bancaire', 100, 6750, 1, 0, 1),
  (46, 0, 6, 'FAV00043', 1, CONVERT(DATETIME, '2026-06-11', 120), 'Virement bancaire', 100, 57432, 1, 0, 1),
  (47, 0, 6, 'FAV00046', 1, CONVERT(DATETIME, '2026-06-19', 120), 'Mobile money Wave', 100, 11800, 1, 0, 1),
  (48, 0, 6, 'FAV00044', 1, CONVERT(DATETIME, '2026-06-22', 120), 'Virement bancaire', 100, 7080, 1, 0, 1),
  (49, 0, 6, 'FAV00045', 1, CONVERT(DATETIME, '2026-07-03', 120), 'Mobile money Wave', 100, 20360, 1, 0, 1),
  (50, 0, 6, 'FAV00047', 0, CONVERT(DATETIME, '2026-06-15', 120), N'Espèces', 100, 5192, 1, 1, 0),
  (51, 0, 6, 'FAV00048', 0, CONVERT(DATETIME, '2026-06-15', 120), N'Espèces', 100, 2360, 1, 0, 0),
  (52, 1, 17, 'FAA00001', 1, CONVERT(DATETIME, '2025-02-14', 120), 'Virement bancaire', 100, 188800, 1, 1, 1),
  (53, 1, 17, 'FAA00002', 1, CONVERT(DATETIME, '2025-03-26', 120), 'Virement bancaire', 100, 206500, 1, 1, 1),
  (54, 1, 17, 'FAA00003', 2, CONVERT(DATETIME, '2025-05-05', 120), N'Chèque', 100, 442500, 1, 1, 2),
  (55, 1, 17, 'FAA00004', 2, CONVERT(DATETIME, '2025-06-04', 120), N'Chèque', 100, 171100, 1, 1, 2),
  (56, 1, 17, 'FAA00005', 1, CONVERT(DATETIME, '2025-07-04', 120), 'Virement bancaire', 100, 867300, 1, 1, 1),
  (57, 1, 17, 'FAA00006', 1, CONVERT(DATETIME, '2025-08-08', 120), 'Virement bancaire', 100, 442500, 1, 1, 1),
  (58, 1, 17, 'FAA00007', 2, CONVERT(DATETIME, '2025-09-12', 120), N'Chèque', 100, 29500, 1, 1, 2),
  (59, 1, 17, 'FAA00008', 2, CONVERT(DATETIME, '2025-10-17', 120), N'Chèque', 100, 908600, 1, 1, 2),
  (60, 1, 17, 'FAA00009', 2, CONVERT(DATETIME, '2025-11-21', 120), N'Chèque', 100, 230100, 1, 1, 2),
  (61, 1, 17, 'FAA00010', 2, CONVERT(DATETIME, '2025-12-21', 120), N'Chèque', 100, 94400, 1, 1, 2),
  (62, 1, 17, 'FAA00011', 2, CONVERT(DATETIME, '2026-01-30', 120), N'Chèque', 100, 413000, 1, 1, 2),
  (63, 1, 17, 'FAA00012', 1, CONVERT(DATETIME, '2026-03-01', 120), 'Virement bancaire', 100, 70800, 1, 1, 1),
  (64, 1, 17, 'FAA00013', 1, CONVERT(DATETIME, '2026-03-31', 120), 'Virement bancaire', 100, 35400, 1, 1, 1),
  (65, 1, 17, 'FAA00014', 2, CONVERT(DATETIME, '2026-04-30', 120), N'Chèque', 100, 289100, 1, 1, 2),
  (66, 1, 16, 'FAA00015', 2, CONVERT(DATETIME, '2026-05-30', 120), N'Chèque', 100, 35400, 1, 1, 2),
  (67, 1, 16, 'FAA00017', 1, CONVERT(DATETIME, '2026-06-21', 120), 'Virement bancaire', 100, 158400, 1, 0, 1),
  (68, 1, 16, 'FAA00016', 1, CONVERT(DATETIME, '2026-07-04', 120), 'Virement bancaire', 100, 64900, 1, 0, 1)
GO

-- Payments: RG_Type 0 from customers, 1 to suppliers.
INSERT INTO F_CREGLEMENT (RG_No, CT_NumPayeur, RG_Date, RG_Reference, RG_Libelle, RG_Montant, N_Reglement, RG_Impute, RG_Type, RG_TypeReg, JO_Num, CG_Num, RG_Piece, CA_No, RG_DateEchCont) VALUES
  (1, 'CLI001', CONVERT(DATETIME, '2025-01-18', 120), 'CDE-001', N'Règlement FAV00001', 101313.6, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00001', 0, CONVERT(DATETIME, '2025-01-18', 120)),
  (2, 'CLI002', CONVERT(DATETIME, '2025-02-21', 120), 'CDE-002', N'Règlement FAV00002', 71020, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00002', 0, CONVERT(DATETIME, '2025-02-21', 120)),
  (3, 'CLI003', CONVERT(DATETIME, '2025-02-28', 120), 'CDE-003', N'Règlement FAV00003', 11476, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00003', 0, CONVERT(DATETIME, '2025-02-28', 120)),
  (4, 'CLI004', CONVERT(DATETIME, '2025-03-13', 120), 'CDE-004', N'Règlement FAV00004', 17700, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00004', 0, NULL),
  (5, 'CLI007', CONVERT(DATETIME, '2025-04-20', 120), 'CDE-006', N'Règlement FAV00006', 70000, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00006', 0, CONVERT(DATETIME, '2025-05-10', 120)),
  (6, 'CLI001', CONVERT(DATETIME, '2025-04-25', 120), 'CDE-007', N'Règlement FAV00007', 6962, 0, 1, 0, 0, 'CA01', '571000', 'FAV00007', 0, NULL),
  (7, 'CLI002', CONVERT(DATETIME, '2025-05-06', 120), 'CDE-008', N'Règlement FAV00008', 43896, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00008', 0, NULL),
  (8, 'CLI003', CONVERT(DATETIME, '2025-05-18', 120), 'CDE-009', N'Règlement FAV00009', 34080, 0, 1, 0, 0, 'CA01', '571000', 'FAV00009', 0, NULL),
  (9, 'CLI004', CONVERT(DATETIME, '2025-06-03', 120), 'CDE-010', N'Règlement FAV00010', 64852, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00010', 0, CONVERT(DATETIME, '2025-06-08', 120)),
  (10, 'CLI005', CONVERT(DATETIME, '2025-06-24', 120), 'CDE-011', N'Règlement FAV00011', 42040, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00011', 0, CONVERT(DATETIME, '2025-06-29', 120)),
  (11, 'CLI007', CONVERT(DATETIME, '2025-06-19', 120), 'CDE-012', N'Règlement FAV00012', 26900, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00012', 0, CONVERT(DATETIME, '2025-06-19', 120)),
  (12, 'CLI001', CONVERT(DATETIME, '2025-07-12', 120), 'CDE-013', N'Règlement FAV00013', 22610, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00013', 0, NULL),
  (13, 'CLI002', CONVERT(DATETIME, '2025-07-08', 120), 'CDE-014', N'Règlement FAV00014', 47088, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00014', 0, NULL),
  (14, 'CLI003', CONVERT(DATETIME, '2025-08-08', 120), 'CDE-015', N'Règlement FAV00015', 4130, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00015', 0, CONVERT(DATETIME, '2025-08-13', 120)),
  (15, 'CLI004', CONVERT(DATETIME, '2025-08-09', 120), 'CDE-016', N'Règlement FAV00016', 20709, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00016', 0, NULL),
  (16, 'CLI005', CONVERT(DATETIME, '2025-09-02', 120), 'CDE-017', N'Règlement FAV00017', 3540, 0, 1, 0, 0, 'CA01', '571000', 'FAV00017', 0, NULL),
  (17, 'CLI007', CONVERT(DATETIME, '2025-08-26', 120), 'CDE-018', N'Règlement FAV00018', 29100, 0, 1, 0, 0, 'CA01', '571000', 'FAV00018', 0, NULL),
  (18, 'CLI001', CONVERT(DATETIME, '2025-09-24', 120), 'CDE-019', N'Règlement FAV00019', 1864.4, 0, 1, 0, 0, 'CA01', '571000', 'FAV00019', 0, NULL),
  (19, 'CLI002', CONVERT(DATETIME, '2025-10-05', 120), 'CDE-020', N'Règlement FAV00020', 51824.5, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00020', 0, NULL),
  (20, 'CLI003', CONVERT(DATETIME, '2025-09-18', 120), 'CDE-021', N'Règlement FAV00021', 8968, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00021', 0, NULL),
  (21, 'CLI004', CONVERT(DATETIME, '2025-10-27', 120), 'CDE-022', N'Règlement FAV00022', 4248, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00022', 0, CONVERT(DATETIME, '2025-11-16', 120)),
  (22, 'CLI005', CONVERT(DATETIME, '2025-11-10', 120), 'CDE-023', N'Règlement FAV00023', 35598, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00023', 0, NULL),
  (23, 'CLI007', CONVERT(DATETIME, '2025-11-12', 120), 'CDE-024', N'Règlement FAV00024', 73200, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00024', 0, NULL),
  (24, 'CLI001', CONVERT(DATETIME, '2025-11-18', 120), 'CDE-025', N'Règlement FAV00025', 126480, 0, 1, 0, 0, 'CA01', '571000', 'FAV00025', 0, NULL),
  (25, 'CLI002', CONVERT(DATETIME, '2025-11-16', 120), 'CDE-026', N'Règlement FAV00026', 32900, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00026', 0, NULL),
  (26, 'CLI003', CONVERT(DATETIME, '2025-11-22', 120), 'CDE-027', N'Règlement FAV00027', 15222, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00027', 0, CONVERT(DATETIME, '2025-12-12', 120)),
  (27, 'CLI004', CONVERT(DATETIME, '2025-12-21', 120), 'CDE-028', N'Règlement FAV00028', 56510, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00028', 0, NULL),
  (28, 'CLI001', CONVERT(DATETIME, '2026-01-14', 120), 'CDE-029', N'Règlement FAV00029', 80796, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00029', 0, NULL),
  (29, 'CLI007', CONVERT(DATETIME, '2026-01-18', 120), 'CDE-030', N'Règlement FAV00030', 68000, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00030', 0, CONVERT(DATETIME, '2026-02-27', 120)),
  (30, 'CLI001', CONVERT(DATETIME, '2026-01-20', 120), 'CDE-031', N'Règlement FAV00031', 181207.2, 0, 1, 0, 0, 'CA01', '571000', 'FAV00031', 0, NULL),
  (31, 'CLI002', CONVERT(DATETIME, '2026-02-05', 120), 'CDE-032', N'Règlement FAV00032', 14620, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00032', 0, CONVERT(DATETIME, '2026-03-17', 120)),
  (32, 'CLI003', CONVERT(DATETIME, '2026-02-24', 120), 'CDE-033', N'Règlement FAV00033', 9860, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00033', 0, NULL),
  (33, 'CLI004', CONVERT(DATETIME, '2026-03-01', 120), 'CDE-034', N'Règlement FAV00034', 63150, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00034', 0, NULL),
  (34, 'CLI001', CONVERT(DATETIME, '2026-02-24', 120), 'CDE-035', N'Règlement FAV00035', 14160, 4, 1, 0, 0, 'BQ1', '521001', 'FAV00035', 0, NULL),
  (35, 'CLI007', CONVERT(DATETIME, '2026-03-16', 120), 'CDE-036', N'Règlement FAV00036', 148000, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00036', 0, NULL),
  (36, 'CLI001', CONVERT(DATETIME, '2026-04-11', 120), 'CDE-037', N'Règlement FAV00037', 17841.6, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00037', 0, NULL),
  (37, 'CLI002', CONVERT(DATETIME, '2026-04-10', 120), 'CDE-038', N'Règlement FAV00038', 80454, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00038', 0, CONVERT(DATETIME, '2026-05-20', 120)),
  (38, 'CLI003', CONVERT(DATETIME, '2026-05-03', 120), 'CDE-039', N'Règlement FAV00039', 18750, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00039', 0, NULL),
  (39, 'CLI004', CONVERT(DATETIME, '2026-04-26', 120), 'CDE-040', N'Règlement FAV00040', 28910, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00040', 0, CONVERT(DATETIME, '2026-06-05', 120)),
  (40, 'CLI001', CONVERT(DATETIME, '2026-05-21', 120), 'CDE-041', N'Règlement FAV00041', 69957, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00041', 0, NULL),
  (41, 'CLI007', CONVERT(DATETIME, '2026-05-14', 120), 'CDE-042', N'Règlement FAV00042', 2700, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00042', 0, NULL),
  (42, 'CLI001', CONVERT(DATETIME, '2026-05-27', 120), 'CDE-043', N'Règlement FAV00043', 22972.8, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00043', 0, NULL),
  (43, 'CLIDIV', CONVERT(DATETIME, '2026-06-15', 120), NULL, N'Règlement FAV00047', 5192, 0, 1, 0, 0, 'CA01', '571000', 'FAV00047', 1, NULL),
  (44, 'CLI001', CONVERT(DATETIME, '2025-11-29', 120), 'AO-01', N'Règlement FAV00049', 25222.5, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00049', 0, NULL),
  (45, 'CLI002', CONVERT(DATETIME, '2026-03-10', 120), 'AO-02', N'Règlement FAV00050', 16874, 2, 1, 0, 2, 'BQ1', '521001', 'FAV00050', 0, CONVERT(DATETIME, '2026-04-19', 120)),
  (46, 'CLI004', CONVERT(DATETIME, '2026-05-08', 120), 'AO-03', N'Règlement FAV00051', 125440, 1, 1, 0, 0, 'BQ1', '521001', 'FAV00051', 0, NULL),
  (47, 'FRS001', CONVERT(DATETIME, '2025-02-14', 120), NULL, N'Règlement FAA00001', 188800, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00001', 0, NULL),
  (48, 'FRS002', CONVERT(DATETIME, '2025-03-26', 120), NULL, N'Règlement FAA00002', 206500, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00002', 0, NULL),
  (49, 'FRS004', CONVERT(DATETIME, '2025-05-05', 120), NULL, N'Règlement FAA00003', 442500, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00003', 0, CONVERT(DATETIME, '2025-05-25', 120)),
  (50, 'FRS001', CONVERT(DATETIME, '2025-06-04', 120), NULL, N'Règlement FAA00004', 171100, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00004', 0, CONVERT(DATETIME, '2025-06-09', 120)),
  (51, 'FRS002', CONVERT(DATETIME, '2025-07-04', 120), NULL, N'Règlement FAA00005', 867300, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00005', 0, NULL),
  (52, 'FRS004', CONVERT(DATETIME, '2025-08-08', 120), NULL, N'Règlement FAA00006', 442500, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00006', 0, NULL),
  (53, 'FRS001', CONVERT(DATETIME, '2025-09-12', 120), NULL, N'Règlement FAA00007', 29500, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00007', 0, CONVERT(DATETIME, '2025-10-02', 120)),
  (54, 'FRS002', CONVERT(DATETIME, '2025-10-17', 120), NULL, N'Règlement FAA00008', 908600, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00008', 0, CONVERT(DATETIME, '2025-10-22', 120)),
  (55, 'FRS004', CONVERT(DATETIME, '2025-11-21', 120), NULL, N'Règlement FAA00009', 230100, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00009', 0, CONVERT(DATETIME, '2025-12-11', 120)),
  (56, 'FRS001', CONVERT(DATETIME, '2025-12-21', 120), NULL, N'Règlement FAA00010', 94400, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00010', 0, CONVERT(DATETIME, '2025-12-26', 120)),
  (57, 'FRS002', CONVERT(DATETIME, '2026-01-30', 120), NULL, N'Règlement FAA00011', 413000, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00011', 0, CONVERT(DATETIME, '2026-03-11', 120)),
  (58, 'FRS004', CONVERT(DATETIME, '2026-03-01', 120), NULL, N'Règlement FAA00012', 70800, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00012', 0, NULL),
  (59, 'FRS001', CONVERT(DATETIME, '2026-03-31', 120), NULL, N'Règlement FAA00013', 35400, 1, 1, 1, 0, 'BQ1', '521001', 'FAA00013', 0, NULL),
  (60, 'FRS002', CONVERT(DATETIME, '2026-04-30', 120), NULL, N'Règlement FAA00014', 289100, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00014', 0, CONVERT(DATETIME, '2026-06-09', 120)),
  (61, 'FRS004', CONVERT(DATETIME, '2026-05-30', 120), NULL, N'Règlement FAA00015', 35400, 2, 1, 1, 2, 'BQ1', '521001', 'FAA00015', 0, CONVERT(DATETIME, '2026-07-09', 120))
GO

-- Allocation of payments to documents.
INSERT INTO F_REGLECH (RG_No, DO_Domaine, DO_Type, DO_Piece, RC_Montant, RG_TypeReg) VALUES
  (1, 0, 7, 'FAV00001', 101313.6, 2),
  (2, 0, 7, 'FAV00002', 71020, 2),
  (3, 0, 7, 'FAV00003', 11476, 2),
  (4, 0, 7, 'FAV00004', 17700, 0),
  (5, 0, 7, 'FAV00006', 70000, 2),
  (6, 0, 7, 'FAV00007', 6962, 0),
  (7, 0, 7, 'FAV00008', 43896, 0),
  (8, 0, 7, 'FAV00009', 34080, 0),
  (9, 0, 7, 'FAV00010', 64852, 2),
  (10, 0, 7, 'FAV00011', 42040, 2),
  (11, 0, 7, 'FAV00012', 26900, 2),
  (12, 0, 7, 'FAV00013', 22610, 0),
  (13, 0, 7, 'FAV00014', 47088, 0),
  (14, 0, 7, 'FAV00015', 4130, 2),
  (15, 0, 7, 'FAV00016', 20709, 0),
  (16, 0, 7, 'FAV00017', 3540, 0),
  (17, 0, 7, 'FAV00018', 29100, 0),
  (18, 0, 7, 'FAV00019', 1864.4, 0),
  (19, 0, 7, 'FAV00020', 51824.5, 0),
  (20, 0, 7, 'FAV00021', 8968, 0),
  (21, 0, 7, 'FAV00022', 4248, 2),
  (22, 0, 7, 'FAV00023', 35598, 0),
  (23, 0, 7, 'FAV00024', 73200, 0),
  (24, 0, 7, 'FAV00025', 126480, 0),
  (25, 0, 7, 'FAV00026', 32900, 0),
  (26, 0, 7, 'FAV00027', 15222, 2),
  (27, 0, 7, 'FAV00028', 56510, 0),
  (28, 0, 7, 'FAV00029', 80796, 0),
  (29, 0, 7, 'FAV00030', 68000, 2),
  (30, 0, 7, 'FAV00031', 181207.2, 0),
  (31, 0, 7, 'FAV00032', 14620, 2),
  (32, 0, 7, 'FAV00033', 9860, 0),
  (33, 0, 7, 'FAV00034', 63150, 0),
  (34, 0, 7, 'FAV00035', 14160, 0),
  (35, 0, 7, 'FAV00036', 148000, 0),
  (36, 0, 7, 'FAV00037', 17841.6, 0),
  (37, 0, 7, 'FAV00038', 80454, 2),
  (38, 0, 7, 'FAV00039', 18750, 0),
  (39, 0, 6, 'FAV00040', 28910, 2),
  (40, 0, 6, 'FAV00041', 69957, 0),
  (41, 0, 6, 'FAV00042', 2700, 0),
  (42, 0, 6, 'FAV00043', 22972.8, 0),
  (43, 0, 6, 'FAV00047', 5192, 0),
  (44, 0, 7, 'FAV00049', 25222.5, 0),
  (45, 0, 7, 'FAV00050', 16874, 2),
  (46, 0, 6, 'FAV00051', 125440, 0),
  (47, 1, 17, 'FAA00001', 188800, 0),
  (48, 1, 17, 'FAA00002', 206500, 0),
  (49, 1, 17, 'FAA00003', 442500, 2),
  (50, 1, 17, 'FAA00004', 171100, 2),
  (51, 1, 17, 'FAA00005', 867300, 0),
  (52, 1, 17, 'FAA00006', 442500, 0),
  (53, 1, 17, 'FAA00007', 29500, 2),
  (54, 1, 17, 'FAA00008', 908600, 2),
  (55, 1, 17, 'FAA00009', 230100, 2),
  (56, 1, 17, 'FAA00010', 94400, 2),
  (57, 1, 17, 'FAA00011', 413000, 2),
  (58, 1, 17, 'FAA00012', 70800, 0),
  (59, 1, 17, 'FAA00013', 35400, 0),
  (60, 1, 17, 'FAA00014', 289100, 2),
  (61, 1, 16, 'FAA00015', 35400, 2)
GO

-- Chart of general accounts (658000 is put to sleep).
INSERT INTO F_COMPTEG (CG_Num, CG_Type, CG_Intitule, N_Nature, CG_Lettrage, CG_Tiers, CG_Sommeil, CG_DateCreate) VALUES
  ('101000', 0, 'Capital social', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('244100', 0, N'Matériel de bureau', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('284410', 0, N'Amortissements matériel de bureau', 6, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('401000', 0, 'Fournisseurs', 2, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('411000', 0, 'Clients', 1, 1, 1, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('443000', 0, N'TVA facturée exonérée', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('443100', 0, N'TVA facturée 18 %', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('443200', 0, N'TVA facturée 9 %', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('44566', 0, N'TVA déductible sur achats', 0, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('512000', 0, 'Banque compte courant', 4, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('521001', 0, 'Banque principale', 4, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('571000', 0, N'Caisse siège', 5, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('601', 1, 'Achats de marchandises', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('601001', 0, 'Achats de marchandises', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('605100', 0, 'Fournitures non stockables - eau', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('605200', 0, N'Fourn. non stockables - électricité', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('622000', 0, 'Locations et charges locatives', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('658000', 0, 'Charges diverses', 8, 0, 0, 1, CONVERT(DATETIME, '2024-10-01', 120)),
  ('681000', 0, 'Dotations aux amortissements', 8, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('701', 1, 'Ventes de marchandises', 9, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('701100', 0, 'Ventes de marchandises', 9, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('701200', 0, 'Ventes de marchandises export', 9, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120)),
  ('706000', 0, 'Services vendus', 9, 0, 0, 0, CONVERT(DATETIME, '2024-10-01', 120))
GO

-- Analytic accounts on two plans.
INSERT INTO F_COMPTEA (N_Analytique, CA_Num, CA_Intitule, CA_Type, CA_Classement, CA_Raccourci, N_Analyse, CA_Sommeil, CA_Domaine) VALUES
  (1, 'ADMIN', 'Administration', 0, 'ADMIN', 'ADM', 1, 0, 0),
  (1, 'COMMERCIAL', 'Service commercial', 0, 'COMMERCIAL', 'COM', 1, 0, 0),
  (1, 'LOGISTIQUE', 'Logistique', 0, 'LOGISTIQUE', 'LOG', 1, 0, 0),
  (2, 'ABIDJAN', 'Site Abidjan Plateau', 0, 'ABIDJAN', NULL, 2, 0, 1),
  (2, 'YOPOUGON', 'Site Yopougon', 0, 'YOPOUGON', NULL, 2, 1, 1)
GO

-- Journals: 0 purchases, 1 sales, 2 treasury, 3 general, 4 situation.
INSERT INTO F_JOURNAUX (JO_Num, JO_Intitule, CG_Num, JO_Type, JO_SaisAnal, JO_Sommeil) VALUES
  ('ACH', 'Journal des achats', NULL, 0, 1, 0),
  ('VTE', 'Journal des ventes', NULL, 1, 0, 0),
  ('BQ1', 'Banque principale', '521001', 2, 1, 0),
  ('CA01', N'Caisse siège', '571000', 2, 1, 0),
  ('OD', N'Opérations diverses', NULL, 3, 1, 0),
  ('SIT', 'Journal de situation', NULL, 4, 0, 0)
GO

INSERT INTO F_JOURNAUXA (JA_Num, JA_Intitule, N_Analytique, JA_Sommeil) VALUES
  ('ANA', 'Journal analytique', 1, 0),
  ('ANS', 'Analytique sites', 2, 0)
GO

-- General entries: posted sales and purchase invoices with their payments (matched on 411000/401000), an opening entry without EC_Date, fixed assets, rents and one expense recorded by the bridge (NUVDEP).
INSERT INTO F_ECRITUREC (JO_Num, EC_No, JM_Date, EC_Jour, EC_Date, EC_Piece, EC_RefPiece, EC_TresoPiece, CG_Num, CT_Num, EC_Intitule, N_Reglement, EC_Sens, EC_Montant, EC_Lettre, EC_Lettrage, EC_Reference) VALUES
  ('OD', 1, CONVERT(DATETIME, '2025-01-01', 120), 2, NULL, 'OUV0001', NULL, NULL, '521001', NULL, 'Apport en capital', 0, 0, 5000000, 0, NULL, NULL),
  ('OD', 2, CONVERT(DATETIME, '2025-01-01', 120), 2, NULL, 'OUV0001', NULL, NULL, '101000', NULL, 'Apport en capital', 0, 1, 5000000, 0, NULL, NULL),
  ('OD', 3, CONVERT(DATETIME, '2025-02-01', 120), 10, CONVERT(DATETIME, '2025-02-10', 120), 'IMM0001', NULL, NULL, '244100', NULL, 'Ordinateurs et imprimante', 0, 0, 1200000, 0, NULL, NULL),
  ('OD', 4, CONVERT(DATETIME, '2025-02-01', 120), 10, CONVERT(DATETIME, '2025-02-10', 120), 'IMM0001', NULL, NULL, '521001', NULL, 'Ordinateurs et imprimante', 0, 1, 1200000, 0, NULL, NULL),
  ('OD', 5, CONVERT(DATETIME, '2025-12-01', 120), 31, CONVERT(DATETIME, '2025-12-31', 120), 'AMO2025', NULL, NULL, '681000', NULL, 'Dotation aux amortissements 2025', 0, 0, 240000, 0, NULL, NULL),
  ('OD', 6, CONVERT(DATETIME, '2025-12-01', 120), 31, CONVERT(DATETIME, '2025-12-31', 120), 'AMO2025', NULL, NULL, '284410', NULL, 'Dotation aux amortissements 2025', 0, 1, 240000, 0, NULL, NULL),
  ('VTE', 7, CONVERT(DATETIME, '2025-01-01', 120), 6, CONVERT(DATETIME, '2025-01-06', 120), 'FAV00001', 'CDE-001', NULL, '411000', 'CLI001', 'Facture FAV00001 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 101313.6, 1, 'A', NULL),
  ('VTE', 8, CONVERT(DATETIME, '2025-01-01', 120), 6, CONVERT(DATETIME, '2025-01-06', 120), 'FAV00001', 'CDE-001', NULL, '701100', NULL, 'Facture FAV00001 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 89520, 0, NULL, NULL),
  ('VTE', 9, CONVERT(DATETIME, '2025-01-01', 120), 6, CONVERT(DATETIME, '2025-01-06', 120), 'FAV00001', 'CDE-001', NULL, '443200', NULL, 'TVA FAV00001', 0, 1, 4320, 0, NULL, NULL),
  ('VTE', 10, CONVERT(DATETIME, '2025-01-01', 120), 6, CONVERT(DATETIME, '2025-01-06', 120), 'FAV00001', 'CDE-001', NULL, '443100', NULL, 'TVA FAV00001', 0, 1, 7473.6, 0, NULL, NULL),
  ('BQ1', 11, CONVERT(DATETIME, '2025-01-01', 120), 18, CONVERT(DATETIME, '2025-01-18', 120), 'FAV00001', 'CDE-001', NULL, '521001', NULL, N'Règlement FAV00001', 2, 0, 101313.6, 0, NULL, NULL),
  ('BQ1', 12, CONVERT(DATETIME, '2025-01-01', 120), 18, CONVERT(DATETIME, '2025-01-18', 120), 'FAV00001', 'CDE-001', NULL, '411000', 'CLI001', N'Règlement FAV00001', 2, 1, 101313.6, 1, 'A', NULL),
  ('VTE', 13, CONVERT(DATETIME, '2025-01-01', 120), 19, CONVERT(DATETIME, '2025-01-19', 120), 'FAV00002', 'CDE-002', NULL, '411000', 'CLI002', N'Facture FAV00002 Supermarché Le Bon Prix', 0, 0, 71020, 1, 'B', NULL),
  ('VTE', 14, CONVERT(DATETIME, '2025-01-01', 120), 19, CONVERT(DATETIME, '2025-01-19', 120), 'FAV00002', 'CDE-002', NULL, '701100', NULL, N'Facture FAV00002 Supermarché Le Bon Prix', 0, 1, 67600, 0, NULL, NULL),
  ('VTE', 15, CONVERT(DATETIME, '2025-01-01', 120), 19, CONVERT(DATETIME, '2025-01-19', 120), 'FAV00002', 'CDE-002', NULL, '443100', NULL, 'TVA FAV00002', 0, 1, 3420, 0, NULL, NULL),
  ('BQ1', 16, CONVERT(DATETIME, '2025-02-01', 120), 21, CONVERT(DATETIME, '2025-02-21', 120), 'FAV00002', 'CDE-002', NULL, '521001', NULL, N'Règlement FAV00002', 2, 0, 71020, 0, NULL, NULL),
  ('BQ1', 17, CONVERT(DATETIME, '2025-02-01', 120), 21, CONVERT(DATETIME, '2025-02-21', 120), 'FAV00002', 'CDE-002', NULL, '411000', 'CLI002', N'Règlement FAV00002', 2, 1, 71020, 1, 'B', NULL),
  ('VTE', 18, CONVERT(DATETIME, '2025-02-01', 120), 1, CONVERT(DATETIME, '2025-02-01', 120), 'FAV00003', 'CDE-003', NULL, '411000', 'CLI003', 'Facture FAV00003 KOUASSI Amenan', 0, 0, 11476, 1, 'C', NULL),
  ('VTE', 19, CONVERT(DATETIME, '2025-02-01', 120), 1, CONVERT(DATETIME, '2025-02-01', 120), 'FAV00003', 'CDE-003', NULL, '701100', NULL, 'Facture FAV00003 KOUASSI Amenan', 0, 1, 10900, 0, NULL, NULL),
  ('VTE', 20, CONVERT(DATETIME, '2025-02-01', 120), 1, CONVERT(DATETIME, '2025-02-01', 120), 'FAV00003', 'CDE-003', NULL, '443200', NULL, 'TVA FAV00003', 0, 1, 576, 0, NULL, NULL),
  ('BQ1', 21, CONVERT(DATETIME, '2025-02-01', 120), 28, CONVERT(DATETIME, '2025-02-28', 120), 'FAV00003', 'CDE-003', NULL, '521001', NULL, N'Règlement FAV00003', 2, 0, 11476, 0, NULL, NULL),
  ('BQ1', 22, CONVERT(DATETIME, '2025-02-01', 120), 28, CONVERT(DATETIME, '2025-02-28', 120), 'FAV00003', 'CDE-003', NULL, '411000', 'CLI003', N'Règlement FAV00003', 2, 1, 11476, 1, 'C', NULL),
  ('VTE', 23, CONVERT(DATETIME, '2025-02-01', 120), 13, CONVERT(DATETIME, '2025-02-13', 120), 'FAV00004', 'CDE-004', NULL, '411000', 'CLI004', 'Facture FAV00004 MINISTERE DE LA SANTE', 0, 0, 17700, 1, 'D', NULL),
  ('VTE', 24, CONVERT(DATETIME, '2025-02-01', 120), 13, CONVERT(DATETIME, '2025-02-13', 120), 'FAV00004', 'CDE-004', NULL, '701100', NULL, 'Facture FAV00004 MINISTERE DE LA SANTE', 0, 1, 15000, 0, NULL, NULL),
  ('VTE', 25, CONVERT(DATETIME, '2025-02-01', 120), 13, CONVERT(DATETIME, '2025-02-13', 120), 'FAV00004', 'CDE-004', NULL, '443100', NULL, 'TVA FAV00004', 0, 1, 2700, 0, NULL, NULL),
  ('BQ1', 26, CONVERT(DATETIME, '2025-03-01', 120), 13, CONVERT(DATETIME, '2025-03-13', 120), 'FAV00004', 'CDE-004', NULL, '521001', NULL, N'Règlement FAV00004', 1, 0, 17700, 0, NULL, NULL),
  ('BQ1', 27, CONVERT(DATETIME, '2025-03-01', 120), 13, CONVERT(DATETIME, '2025-03-13', 120), 'FAV00004', 'CDE-004', NULL, '411000', 'CLI004', N'Règlement FAV00004', 1, 1, 17700, 1, 'D', NULL),
  ('VTE', 28, CONVERT(DATETIME, '2025-02-01', 120), 26, CONVERT(DATETIME, '2025-02-26', 120), 'FAV00005', 'CDE-005', NULL, '411000', 'CLI005', N'Facture FAV00005 Hôtel Lagune Palace', 0, 0, 47200, 0, NULL, NULL),
  ('VTE', 29, CONVERT(DATETIME, '2025-02-01', 120), 26, CONVERT(DATETIME, '2025-02-26', 120), 'FAV00005', 'CDE-005', NULL, '701100', NULL, N'Facture FAV00005 Hôtel Lagune Palace', 0, 1, 40000, 0, NULL, NULL),
  ('VTE', 30, CONVERT(DATETIME, '2025-02-01', 120), 26, CONVERT(DATETIME, '2025-02-26', 120), 'FAV00005', 'CDE-005', NULL, '443100', NULL, 'TVA FAV00005', 0, 1, 7200, 0, NULL, NULL),
  ('VTE', 31, CONVERT(DATETIME, '2025-03-01', 120), 9, CONVERT(DATETIME, '2025-03-09', 120), 'FAV00006', 'CDE-006', NULL, '411000', 'CLI007', 'Facture FAV00006 Comptoir Export Sahel', 0, 0, 70000, 1, 'E', NULL),
  ('VTE', 32, CONVERT(DATETIME, '2025-03-01', 120), 9, CONVERT(DATETIME, '2025-03-09', 120), 'FAV00006', 'CDE-006', NULL, '701100', NULL, 'Facture FAV00006 Comptoir Export Sahel', 0, 1, 70000, 0, NULL, NULL),
  ('BQ1', 33, CONVERT(DATETIME, '2025-04-01', 120), 20, CONVERT(DATETIME, '2025-04-20', 120), 'FAV00006', 'CDE-006', NULL, '521001', NULL, N'Règlement FAV00006', 2, 0, 70000, 0, NULL, NULL),
  ('BQ1', 34, CONVERT(DATETIME, '2025-04-01', 120), 20, CONVERT(DATETIME, '2025-04-20', 120), 'FAV00006', 'CDE-006', NULL, '411000', 'CLI007', N'Règlement FAV00006', 2, 1, 70000, 1, 'E', NULL),
  ('VTE', 35, CONVERT(DATETIME, '2025-03-01', 120), 21, CONVERT(DATETIME, '2025-03-21', 120), 'FAV00007', 'CDE-007', NULL, '411000', 'CLI001', 'Facture FAV00007 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 6962, 1, 'F', NULL),
  ('VTE', 36, CONVERT(DATETIME, '2025-03-01', 120), 21, CONVERT(DATETIME, '2025-03-21', 120), 'FAV00007', 'CDE-007', NULL, '701100', NULL, 'Facture FAV00007 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 5900, 0, NULL, NULL),
  ('VTE', 37, CONVERT(DATETIME, '2025-03-01', 120), 21, CONVERT(DATETIME, '2025-03-21', 120), 'FAV00007', 'CDE-007', NULL, '443100', NULL, 'TVA FAV00007', 0, 1, 1062, 0, NULL, NULL),
  ('CA01', 38, CONVERT(DATETIME, '2025-04-01', 120), 25, CONVERT(DATETIME, '2025-04-25', 120), 'FAV00007', 'CDE-007', NULL, '571000', NULL, N'Règlement FAV00007', 0, 0, 6962, 0, NULL, NULL),
  ('CA01', 39, CONVERT(DATETIME, '2025-04-01', 120), 25, CONVERT(DATETIME, '2025-04-25', 120), 'FAV00007', 'CDE-007', NULL, '411000', 'CLI001', N'Règlement FAV00007', 0, 1, 6962, 1, 'F', NULL),
  ('VTE', 40, CONVERT(DATETIME, '2025-04-01', 120), 4, CONVERT(DATETIME, '2025-04-04', 120), 'FAV00008', 'CDE-008', NULL, '411000', 'CLI002', N'Facture FAV00008 Supermarché Le Bon Prix', 0, 0, 43896, 1, 'G', NULL),
  ('VTE', 41, CONVERT(DATETIME, '2025-04-01', 120), 4, CONVERT(DATETIME, '2025-04-04', 120), 'FAV00008', 'CDE-008', NULL, '701100', NULL, N'Facture FAV00008 Supermarché Le Bon Prix', 0, 1, 37200, 0, NULL, NULL),
  ('VTE', 42, CONVERT(DATETIME, '2025-04-01', 120), 4, CONVERT(DATETIME, '2025-04-04', 120), 'FAV00008', 'CDE-008', NULL, '443100', NULL, 'TVA FAV00008', 0, 1, 6696, 0, NULL, NULL),
  ('BQ1', 43, CONVERT(DATETIME, '2025-05-01', 120), 6, CONVERT(DATETIME, '2025-05-06', 120), 'FAV00008', 'CDE-008', NULL, '521001', NULL, N'Règlement FAV00008', 4, 0, 43896, 0, NULL, NULL),
  ('BQ1', 44, CONVERT(DATETIME, '2025-05-01', 120), 6, CONVERT(DATETIME, '2025-05-06', 120), 'FAV00008', 'CDE-008', NULL, '411000', 'CLI002', N'Règlement FAV00008', 4, 1, 43896, 1, 'G', NULL),
  ('VTE', 45, CONVERT(DATETIME, '2025-04-01', 120), 15, CONVERT(DATETIME, '2025-04-15', 120), 'FAV00009', 'CDE-009', NULL, '411000', 'CLI003', 'Facture FAV00009 KOUASSI Amenan', 0, 0, 34080, 1, 'H', NULL),
  ('VTE', 46, CONVERT(DATETIME, '2025-04-01', 120), 15, CONVERT(DATETIME, '2025-04-15', 120), 'FAV00009', 'CDE-009', NULL, '701100', NULL, 'Facture FAV00009 KOUASSI Amenan', 0, 1, 33000, 0, NULL, NULL),
  ('VTE', 47, CONVERT(DATETIME, '2025-04-01', 120), 15, CONVERT(DATETIME, '2025-04-15', 120), 'FAV00009', 'CDE-009', NULL, '443100', NULL, 'TVA FAV00009', 0, 1, 1080, 0, NULL, NULL),
  ('CA01', 48, CONVERT(DATETIME, '2025-05-01', 120), 18, CONVERT(DATETIME, '2025-05-18', 120), 'FAV00009', 'CDE-009', NULL, '571000', NULL, N'Règlement FAV00009', 0, 0, 34080, 0, NULL, NULL),
  ('CA01', 49, CONVERT(DATETIME, '2025-05-01', 120), 18, CONVERT(DATETIME, '2025-05-18', 120), 'FAV00009', 'CDE-009', NULL, '411000', 'CLI003', N'Règlement FAV00009', 0, 1, 34080, 1, 'H', NULL),
  ('VTE', 50, CONVERT(DATETIME, '2025-04-01', 120), 29, CONVERT(DATETIME, '2025-04-29', 120), 'FAV00010', 'CDE-010', NULL, '411000', 'CLI004', 'Facture FAV00010 MINISTERE DE LA SANTE', 0, 0, 64852, 1, 'I', NULL),
  ('VTE', 51, CONVERT(DATETIME, '2025-04-01', 120), 29, CONVERT(DATETIME, '2025-04-29', 120), 'FAV00010', 'CDE-010', NULL, '701100', NULL, 'Facture FAV00010 MINISTERE DE LA SANTE', 0, 1, 57400, 0, NULL, NULL),
  ('VTE', 52, CONVERT(DATETIME, '2025-04-01', 120), 29, CONVERT(DATETIME, '2025-04-29', 120), 'FAV00010', 'CDE-010', NULL, '443200', NULL, 'TVA FAV00010', 0, 1, 2880, 0, NULL, NULL),
  ('VTE', 53, CONVERT(DATETIME, '2025-04-01', 120), 29, CONVERT(DATETIME, '2025-04-29', 120), 'FAV00010', 'CDE-010', NULL, '443100', NULL, 'TVA FAV00010', 0, 1, 4572, 0, NULL, NULL),
  ('BQ1', 54, CONVERT(DATETIME, '2025-06-01', 120), 3, CONVERT(DATETIME, '2025-06-03', 120), 'FAV00010', 'CDE-010', NULL, '521001', NULL, N'Règlement FAV00010', 2, 0, 64852, 0, NULL, NULL),
  ('BQ1', 55, CONVERT(DATETIME, '2025-06-01', 120), 3, CONVERT(DATETIME, '2025-06-03', 120), 'FAV00010', 'CDE-010', NULL, '411000', 'CLI004', N'Règlement FAV00010', 2, 1, 64852, 1, 'I', NULL),
  ('VTE', 56, CONVERT(DATETIME, '2025-05-01', 120), 10, CONVERT(DATETIME, '2025-05-10', 120), 'FAV00011', 'CDE-011', NULL, '411000', 'CLI005', N'Facture FAV00011 Hôtel Lagune Palace', 0, 0, 42040, 1, 'J', NULL),
  ('VTE', 57, CONVERT(DATETIME, '2025-05-01', 120), 10, CONVERT(DATETIME, '2025-05-10', 120), 'FAV00011', 'CDE-011', NULL, '701100', NULL, N'Facture FAV00011 Hôtel Lagune Palace', 0, 1, 37000, 0, NULL, NULL),
  ('VTE', 58, CONVERT(DATETIME, '2025-05-01', 120), 10, CONVERT(DATETIME, '2025-05-10', 120), 'FAV00011', 'CDE-011', NULL, '443100', NULL, 'TVA FAV00011', 0, 1, 5040, 0, NULL, NULL),
  ('BQ1', 59, CONVERT(DATETIME, '2025-06-01', 120), 24, CONVERT(DATETIME, '2025-06-24', 120), 'FAV00011', 'CDE-011', NULL, '521001', NULL, N'Règlement FAV00011', 2, 0, 42040, 0, NULL, NULL),
  ('BQ1', 60, CONVERT(DATETIME, '2025-06-01', 120), 24, CONVERT(DATETIME, '2025-06-24', 120), 'FAV00011', 'CDE-011', NULL, '411000', 'CLI005', N'Règlement FAV00011', 2, 1, 42040, 1, 'J', NULL),
  ('VTE', 61, CONVERT(DATETIME, '2025-05-01', 120), 22, CONVERT(DATETIME, '2025-05-22', 120), 'FAV00012', 'CDE-012', NULL, '411000', 'CLI007', 'Facture FAV00012 Comptoir Export Sahel', 0, 0, 26900, 1, 'K', NULL),
  ('VTE', 62, CONVERT(DATETIME, '2025-05-01', 120), 22, CONVERT(DATETIME, '2025-05-22', 120), 'FAV00012', 'CDE-012', NULL, '701100', NULL, 'Facture FAV00012 Comptoir Export Sahel', 0, 1, 26900, 0, NULL, NULL),
  ('BQ1', 63, CONVERT(DATETIME, '2025-06-01', 120), 19, CONVERT(DATETIME, '2025-06-19', 120), 'FAV00012', 'CDE-012', NULL, '521001', NULL, N'Règlement FAV00012', 2, 0, 26900, 0, NULL, NULL),
  ('BQ1', 64, CONVERT(DATETIME, '2025-06-01', 120), 19, CONVERT(DATETIME, '2025-06-19', 120), 'FAV00012', 'CDE-012', NULL, '411000', 'CLI007', N'Règlement FAV00012', 2, 1, 26900, 1, 'K', NULL),
  ('VTE', 65, CONVERT(DATETIME, '2025-05-01', 120), 31, CONVERT(DATETIME, '2025-05-31', 120), 'FAV00013', 'CDE-013', NULL, '411000', 'CLI001', 'Facture FAV00013 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 22610, 1, 'L', NULL),
  ('VTE', 66, CONVERT(DATETIME, '2025-05-01', 120), 31, CONVERT(DATETIME, '2025-05-31', 120), 'FAV00013', 'CDE-013', NULL, '701100', NULL, 'Facture FAV00013 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 22250, 0, NULL, NULL),
  ('VTE', 67, CONVERT(DATETIME, '2025-05-01', 120), 31, CONVERT(DATETIME, '2025-05-31', 120), 'FAV00013', 'CDE-013', NULL, '443100', NULL, 'TVA FAV00013', 0, 1, 360, 0, NULL, NULL),
  ('BQ1', 68, CONVERT(DATETIME, '2025-07-01', 120), 12, CONVERT(DATETIME, '2025-07-12', 120), 'FAV00013', 'CDE-013', NULL, '521001', NULL, N'Règlement FAV00013', 1, 0, 22610, 0, NULL, NULL),
  ('BQ1', 69, CONVERT(DATETIME, '2025-07-01', 120), 12, CONVERT(DATETIME, '2025-07-12', 120), 'FAV00013', 'CDE-013', NULL, '411000', 'CLI001', N'Règlement FAV00013', 1, 1, 22610, 1, 'L', NULL),
  ('VTE', 70, CONVERT(DATETIME, '2025-06-01', 120), 12, CONVERT(DATETIME, '2025-06-12', 120), 'FAV00014', 'CDE-014', NULL, '411000', 'CLI002', N'Facture FAV00014 Supermarché Le Bon Prix', 0, 0, 47088, 1, 'M', NULL),
  ('VTE', 71, CONVERT(DATETIME, '2025-06-01', 120), 12, CONVERT(DATETIME, '2025-06-12', 120), 'FAV00014', 'CDE-014', NULL, '701100', NULL, N'Facture FAV00014 Supermarché Le Bon Prix', 0, 1, 43200, 0, NULL, NULL),
  ('VTE', 72, CONVERT(DATETIME, '2025-06-01', 120), 12, CONVERT(DATETIME, '2025-06-12', 120), 'FAV00014', 'CDE-014', NULL, '443200', NULL, 'TVA FAV00014', 0, 1, 3888, 0, NULL, NULL),
  ('BQ1', 73, CONVERT(DATETIME, '2025-07-01', 120), 8, CONVERT(DATETIME, '2025-07-08', 120), 'FAV00014', 'CDE-014', NULL, '521001', NULL, N'Règlement FAV00014', 1, 0, 47088, 0, NULL, NULL),
  ('BQ1', 74, CONVERT(DATETIME, '2025-07-01', 120), 8, CONVERT(DATETIME, '2025-07-08', 120), 'FAV00014', 'CDE-014', NULL, '411000', 'CLI002', N'Règlement FAV00014', 1, 1, 47088, 1, 'M', NULL),
  ('VTE', 75, CONVERT(DATETIME, '2025-06-01', 120), 25, CONVERT(DATETIME, '2025-06-25', 120), 'FAV00015', 'CDE-015', NULL, '411000', 'CLI003', 'Facture FAV00015 KOUASSI Amenan', 0, 0, 4130, 1, 'N', NULL),
  ('VTE', 76, CONVERT(DATETIME, '2025-06-01', 120), 25, CONVERT(DATETIME, '2025-06-25', 120), 'FAV00015', 'CDE-015', NULL, '701100', NULL, 'Facture FAV00015 KOUASSI Amenan', 0, 1, 3500, 0, NULL, NULL),
  ('VTE', 77, CONVERT(DATETIME, '2025-06-01', 120), 25, CONVERT(DATETIME, '2025-06-25', 120), 'FAV00015', 'CDE-015', NULL, '443100', NULL, 'TVA FAV00015', 0, 1, 630, 0, NULL, NULL),
  ('BQ1', 78, CONVERT(DATETIME, '2025-08-01', 120), 8, CONVERT(DATETIME, '2025-08-08', 120), 'FAV00015', 'CDE-015', NULL, '521001', NULL, N'Règlement FAV00015', 2, 0, 4130, 0, NULL, NULL),
  ('BQ1', 79, CONVERT(DATETIME, '2025-08-01', 120), 8, CONVERT(DATETIME, '2025-08-08', 120), 'FAV00015', 'CDE-015', NULL, '411000', 'CLI003', N'Règlement FAV00015', 2, 1, 4130, 1, 'N', NULL),
  ('VTE', 80, CONVERT(DATETIME, '2025-07-01', 120), 7, CONVERT(DATETIME, '2025-07-07', 120), 'FAV00016', 'CDE-016', NULL, '411000', 'CLI004', 'Facture FAV00016 MINISTERE DE LA SANTE', 0, 0, 20709, 1, 'O', NULL),
  ('VTE', 81, CONVERT(DATETIME, '2025-07-01', 120), 7, CONVERT(DATETIME, '2025-07-07', 120), 'FAV00016', 'CDE-016', NULL, '701100', NULL, 'Facture FAV00016 MINISTERE DE LA SANTE', 0, 1, 17550, 0, NULL, NULL),
  ('VTE', 82, CONVERT(DATETIME, '2025-07-01', 120), 7, CONVERT(DATETIME, '2025-07-07', 120), 'FAV00016', 'CDE-016', NULL, '443100', NULL, 'TVA FAV00016', 0, 1, 3159, 0, NULL, NULL),
  ('BQ1', 83, CONVERT(DATETIME, '2025-08-01', 120), 9, CONVERT(DATETIME, '2025-08-09', 120), 'FAV00016', 'CDE-016', NULL, '521001', NULL, N'Règlement FAV00016', 4, 0, 20709, 0, NULL, NULL),
  ('BQ1', 84, CONVERT(DATETIME, '2025-08-01', 120), 9, CONVERT(DATETIME, '2025-08-09', 120), 'FAV00016', 'CDE-016', NULL, '411000', 'CLI004', N'Règlement FAV00016', 4, 1, 20709, 1, 'O', NULL),
  ('VTE', 85, CONVERT(DATETIME, '2025-07-01', 120), 19, CONVERT(DATETIME, '2025-07-19', 120), 'FAV00017', 'CDE-017', NULL, '411000', 'CLI005', N'Facture FAV00017 Hôtel Lagune Palace', 0, 0, 3540, 1, 'P', NULL),
  ('VTE', 86, CONVERT(DATETIME, '2025-07-01', 120), 19, CONVERT(DATETIME, '2025-07-19', 120), 'FAV00017', 'CDE-017', NULL, '701100', NULL, N'Facture FAV00017 Hôtel Lagune Palace', 0, 1, 3000, 0, NULL, NULL),
  ('VTE', 87, CONVERT(DATETIME, '2025-07-01', 120), 19, CONVERT(DATETIME, '2025-07-19', 120), 'FAV00017', 'CDE-017', NULL, '443100', NULL, 'TVA FAV00017', 0, 1, 540, 0, NULL, NULL),
  ('CA01', 88, CONVERT(DATETIME, '2025-09-01', 120), 2, CONVERT(DATETIME, '2025-09-02', 120), 'FAV00017', 'CDE-017', NULL, '571000', NULL, N'Règlement FAV00017', 0, 0, 3540, 0, NULL, NULL),
  ('CA01', 89, CONVERT(DATETIME, '2025-09-01', 120), 2, CONVERT(DATETIME, '2025-09-02', 120), 'FAV00017', 'CDE-017', NULL, '411000', 'CLI005', N'Règlement FAV00017', 0, 1, 3540, 1, 'P', NULL),
  ('VTE', 90, CONVERT(DATETIME, '2025-08-01', 120), 2, CONVERT(DATETIME, '2025-08-02', 120), 'FAV00018', 'CDE-018', NULL, '411000', 'CLI007', 'Facture FAV00018 Comptoir Export Sahel', 0, 0, 29100, 1, 'Q', NULL),
  ('VTE', 91, CONVERT(DATETIME, '2025-08-01', 120), 2, CONVERT(DATETIME, '2025-08-02', 120), 'FAV00018', 'CDE-018', NULL, '701100', NULL, 'Facture FAV00018 Comptoir Export Sahel', 0, 1, 29100, 0, NULL, NULL),
  ('CA01', 92, CONVERT(DATETIME, '2025-08-01', 120), 26, CONVERT(DATETIME, '2025-08-26', 120), 'FAV00018', 'CDE-018', NULL, '571000', NULL, N'Règlement FAV00018', 0, 0, 29100, 0, NULL, NULL),
  ('CA01', 93, CONVERT(DATETIME, '2025-08-01', 120), 26, CONVERT(DATETIME, '2025-08-26', 120), 'FAV00018', 'CDE-018', NULL, '411000', 'CLI007', N'Règlement FAV00018', 0, 1, 29100, 1, 'Q', NULL),
  ('VTE', 94, CONVERT(DATETIME, '2025-08-01', 120), 16, CONVERT(DATETIME, '2025-08-16', 120), 'FAV00019', 'CDE-019', NULL, '411000', 'CLI001', 'Facture FAV00019 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 1864.4, 1, 'R', NULL),
  ('VTE', 95, CONVERT(DATETIME, '2025-08-01', 120), 16, CONVERT(DATETIME, '2025-08-16', 120), 'FAV00019', 'CDE-019', NULL, '701100', NULL, 'Facture FAV00019 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 1580, 0, NULL, NULL),
  ('VTE', 96, CONVERT(DATETIME, '2025-08-01', 120), 16, CONVERT(DATETIME, '2025-08-16', 120), 'FAV00019', 'CDE-019', NULL, '443100', NULL, 'TVA FAV00019', 0, 1, 284.4, 0, NULL, NULL),
  ('CA01', 97, CONVERT(DATETIME, '2025-09-01', 120), 24, CONVERT(DATETIME, '2025-09-24', 120), 'FAV00019', 'CDE-019', NULL, '571000', NULL, N'Règlement FAV00019', 0, 0, 1864.4, 0, NULL, NULL),
  ('CA01', 98, CONVERT(DATETIME, '2025-09-01', 120), 24, CONVERT(DATETIME, '2025-09-24', 120), 'FAV00019', 'CDE-019', NULL, '411000', 'CLI001', N'Règlement FAV00019', 0, 1, 1864.4, 1, 'R', NULL),
  ('VTE', 99, CONVERT(DATETIME, '2025-08-01', 120), 25, CONVERT(DATETIME, '2025-08-25', 120), 'FAV00020', 'CDE-020', NULL, '411000', 'CLI002', N'Facture FAV00020 Supermarché Le Bon Prix', 0, 0, 51824.5, 1, 'S', NULL),
  ('VTE', 100, CONVERT(DATETIME, '2025-08-01', 120), 25, CONVERT(DATETIME, '2025-08-25', 120), 'FAV00020', 'CDE-020', NULL, '701100', NULL, N'Facture FAV00020 Supermarché Le Bon Prix', 0, 1, 46555, 0, NULL, NULL)
GO

INSERT INTO F_ECRITUREC (JO_Num, EC_No, JM_Date, EC_Jour, EC_Date, EC_Piece, EC_RefPiece, EC_TresoPiece, CG_Num, CT_Num, EC_Intitule, N_Reglement, EC_Sens, EC_Montant, EC_Lettre, EC_Lettrage, EC_Reference) VALUES
  ('VTE', 101, CONVERT(DATETIME, '2025-08-01', 120), 25, CONVERT(DATETIME, '2025-08-25', 120), 'FAV00020', 'CDE-020', NULL, '443200', NULL, 'TVA FAV00020', 0, 1, 3110.4, 0, NULL, NULL),
  ('VTE', 102, CONVERT(DATETIME, '2025-08-01', 120), 25, CONVERT(DATETIME, '2025-08-25', 120), 'FAV00020', 'CDE-020', NULL, '443100', NULL, 'TVA FAV00020', 0, 1, 2159.1, 0, NULL, NULL),
  ('BQ1', 103, CONVERT(DATETIME, '2025-10-01', 120), 5, CONVERT(DATETIME, '2025-10-05', 120), 'FAV00020', 'CDE-020', NULL, '521001', NULL, N'Règlement FAV00020', 4, 0, 51824.5, 0, NULL, NULL),
  ('BQ1', 104, CONVERT(DATETIME, '2025-10-01', 120), 5, CONVERT(DATETIME, '2025-10-05', 120), 'FAV00020', 'CDE-020', NULL, '411000', 'CLI002', N'Règlement FAV00020', 4, 1, 51824.5, 1, 'S', NULL),
  ('VTE', 105, CONVERT(DATETIME, '2025-09-01', 120), 3, CONVERT(DATETIME, '2025-09-03', 120), 'FAV00021', 'CDE-021', NULL, '411000', 'CLI003', 'Facture FAV00021 KOUASSI Amenan', 0, 0, 22420, 0, NULL, NULL),
  ('VTE', 106, CONVERT(DATETIME, '2025-09-01', 120), 3, CONVERT(DATETIME, '2025-09-03', 120), 'FAV00021', 'CDE-021', NULL, '701100', NULL, 'Facture FAV00021 KOUASSI Amenan', 0, 1, 19000, 0, NULL, NULL),
  ('VTE', 107, CONVERT(DATETIME, '2025-09-01', 120), 3, CONVERT(DATETIME, '2025-09-03', 120), 'FAV00021', 'CDE-021', NULL, '443100', NULL, 'TVA FAV00021', 0, 1, 3420, 0, NULL, NULL),
  ('BQ1', 108, CONVERT(DATETIME, '2025-09-01', 120), 18, CONVERT(DATETIME, '2025-09-18', 120), 'FAV00021', 'CDE-021', NULL, '521001', NULL, N'Règlement FAV00021', 1, 0, 8968, 0, NULL, NULL),
  ('BQ1', 109, CONVERT(DATETIME, '2025-09-01', 120), 18, CONVERT(DATETIME, '2025-09-18', 120), 'FAV00021', 'CDE-021', NULL, '411000', 'CLI003', N'Règlement FAV00021', 1, 1, 8968, 0, NULL, NULL),
  ('VTE', 110, CONVERT(DATETIME, '2025-09-01', 120), 14, CONVERT(DATETIME, '2025-09-14', 120), 'FAV00022', 'CDE-022', NULL, '411000', 'CLI004', 'Facture FAV00022 MINISTERE DE LA SANTE', 0, 0, 4248, 1, 'T', NULL),
  ('VTE', 111, CONVERT(DATETIME, '2025-09-01', 120), 14, CONVERT(DATETIME, '2025-09-14', 120), 'FAV00022', 'CDE-022', NULL, '701100', NULL, 'Facture FAV00022 MINISTERE DE LA SANTE', 0, 1, 3600, 0, NULL, NULL),
  ('VTE', 112, CONVERT(DATETIME, '2025-09-01', 120), 14, CONVERT(DATETIME, '2025-09-14', 120), 'FAV00022', 'CDE-022', NULL, '443100', NULL, 'TVA FAV00022', 0, 1, 648, 0, NULL, NULL),
  ('BQ1', 113, CONVERT(DATETIME, '2025-10-01', 120), 27, CONVERT(DATETIME, '2025-10-27', 120), 'FAV00022', 'CDE-022', NULL, '521001', NULL, N'Règlement FAV00022', 2, 0, 4248, 0, NULL, NULL),
  ('BQ1', 114, CONVERT(DATETIME, '2025-10-01', 120), 27, CONVERT(DATETIME, '2025-10-27', 120), 'FAV00022', 'CDE-022', NULL, '411000', 'CLI004', N'Règlement FAV00022', 2, 1, 4248, 1, 'T', NULL),
  ('VTE', 115, CONVERT(DATETIME, '2025-09-01', 120), 26, CONVERT(DATETIME, '2025-09-26', 120), 'FAV00023', 'CDE-023', NULL, '411000', 'CLI005', N'Facture FAV00023 Hôtel Lagune Palace', 0, 0, 35598, 1, 'U', NULL),
  ('VTE', 116, CONVERT(DATETIME, '2025-09-01', 120), 26, CONVERT(DATETIME, '2025-09-26', 120), 'FAV00023', 'CDE-023', NULL, '701100', NULL, N'Facture FAV00023 Hôtel Lagune Palace', 0, 1, 30900, 0, NULL, NULL),
  ('VTE', 117, CONVERT(DATETIME, '2025-09-01', 120), 26, CONVERT(DATETIME, '2025-09-26', 120), 'FAV00023', 'CDE-023', NULL, '443200', NULL, 'TVA FAV00023', 0, 1, 864, 0, NULL, NULL),
  ('VTE', 118, CONVERT(DATETIME, '2025-09-01', 120), 26, CONVERT(DATETIME, '2025-09-26', 120), 'FAV00023', 'CDE-023', NULL, '443100', NULL, 'TVA FAV00023', 0, 1, 3834, 0, NULL, NULL),
  ('BQ1', 119, CONVERT(DATETIME, '2025-11-01', 120), 10, CONVERT(DATETIME, '2025-11-10', 120), 'FAV00023', 'CDE-023', NULL, '521001', NULL, N'Règlement FAV00023', 4, 0, 35598, 0, NULL, NULL),
  ('BQ1', 120, CONVERT(DATETIME, '2025-11-01', 120), 10, CONVERT(DATETIME, '2025-11-10', 120), 'FAV00023', 'CDE-023', NULL, '411000', 'CLI005', N'Règlement FAV00023', 4, 1, 35598, 1, 'U', NULL),
  ('VTE', 121, CONVERT(DATETIME, '2025-10-01', 120), 5, CONVERT(DATETIME, '2025-10-05', 120), 'FAV00024', 'CDE-024', NULL, '411000', 'CLI007', 'Facture FAV00024 Comptoir Export Sahel', 0, 0, 73200, 1, 'V', NULL),
  ('VTE', 122, CONVERT(DATETIME, '2025-10-01', 120), 5, CONVERT(DATETIME, '2025-10-05', 120), 'FAV00024', 'CDE-024', NULL, '701100', NULL, 'Facture FAV00024 Comptoir Export Sahel', 0, 1, 73200, 0, NULL, NULL),
  ('BQ1', 123, CONVERT(DATETIME, '2025-11-01', 120), 12, CONVERT(DATETIME, '2025-11-12', 120), 'FAV00024', 'CDE-024', NULL, '521001', NULL, N'Règlement FAV00024', 1, 0, 73200, 0, NULL, NULL),
  ('BQ1', 124, CONVERT(DATETIME, '2025-11-01', 120), 12, CONVERT(DATETIME, '2025-11-12', 120), 'FAV00024', 'CDE-024', NULL, '411000', 'CLI007', N'Règlement FAV00024', 1, 1, 73200, 1, 'V', NULL),
  ('VTE', 125, CONVERT(DATETIME, '2025-10-01', 120), 17, CONVERT(DATETIME, '2025-10-17', 120), 'FAV00025', 'CDE-025', NULL, '411000', 'CLI001', 'Facture FAV00025 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 126480, 1, 'W', NULL),
  ('VTE', 126, CONVERT(DATETIME, '2025-10-01', 120), 17, CONVERT(DATETIME, '2025-10-17', 120), 'FAV00025', 'CDE-025', NULL, '701100', NULL, 'Facture FAV00025 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 114600, 0, NULL, NULL),
  ('VTE', 127, CONVERT(DATETIME, '2025-10-01', 120), 17, CONVERT(DATETIME, '2025-10-17', 120), 'FAV00025', 'CDE-025', NULL, '443100', NULL, 'TVA FAV00025', 0, 1, 11880, 0, NULL, NULL),
  ('CA01', 128, CONVERT(DATETIME, '2025-11-01', 120), 18, CONVERT(DATETIME, '2025-11-18', 120), 'FAV00025', 'CDE-025', NULL, '571000', NULL, N'Règlement FAV00025', 0, 0, 126480, 0, NULL, NULL),
  ('CA01', 129, CONVERT(DATETIME, '2025-11-01', 120), 18, CONVERT(DATETIME, '2025-11-18', 120), 'FAV00025', 'CDE-025', NULL, '411000', 'CLI001', N'Règlement FAV00025', 0, 1, 126480, 1, 'W', NULL),
  ('VTE', 130, CONVERT(DATETIME, '2025-10-01', 120), 26, CONVERT(DATETIME, '2025-10-26', 120), 'FAV00026', 'CDE-026', NULL, '411000', 'CLI002', N'Facture FAV00026 Supermarché Le Bon Prix', 0, 0, 32900, 1, 'X', NULL),
  ('VTE', 131, CONVERT(DATETIME, '2025-10-01', 120), 26, CONVERT(DATETIME, '2025-10-26', 120), 'FAV00026', 'CDE-026', NULL, '701100', NULL, N'Facture FAV00026 Supermarché Le Bon Prix', 0, 1, 32000, 0, NULL, NULL),
  ('VTE', 132, CONVERT(DATETIME, '2025-10-01', 120), 26, CONVERT(DATETIME, '2025-10-26', 120), 'FAV00026', 'CDE-026', NULL, '443100', NULL, 'TVA FAV00026', 0, 1, 900, 0, NULL, NULL),
  ('BQ1', 133, CONVERT(DATETIME, '2025-11-01', 120), 16, CONVERT(DATETIME, '2025-11-16', 120), 'FAV00026', 'CDE-026', NULL, '521001', NULL, N'Règlement FAV00026', 4, 0, 32900, 0, NULL, NULL),
  ('BQ1', 134, CONVERT(DATETIME, '2025-11-01', 120), 16, CONVERT(DATETIME, '2025-11-16', 120), 'FAV00026', 'CDE-026', NULL, '411000', 'CLI002', N'Règlement FAV00026', 4, 1, 32900, 1, 'X', NULL),
  ('VTE', 135, CONVERT(DATETIME, '2025-11-01', 120), 3, CONVERT(DATETIME, '2025-11-03', 120), 'FAV00049', 'AO-01', NULL, '411000', 'CLI001', 'Facture FAV00049 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 25222.5, 1, 'Y', NULL),
  ('VTE', 136, CONVERT(DATETIME, '2025-11-01', 120), 3, CONVERT(DATETIME, '2025-11-03', 120), 'FAV00049', 'AO-01', NULL, '701100', NULL, 'Facture FAV00049 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 21375, 0, NULL, NULL),
  ('VTE', 137, CONVERT(DATETIME, '2025-11-01', 120), 3, CONVERT(DATETIME, '2025-11-03', 120), 'FAV00049', 'AO-01', NULL, '443100', NULL, 'TVA FAV00049', 0, 1, 3847.5, 0, NULL, NULL),
  ('BQ1', 138, CONVERT(DATETIME, '2025-11-01', 120), 29, CONVERT(DATETIME, '2025-11-29', 120), 'FAV00049', 'AO-01', NULL, '521001', NULL, N'Règlement FAV00049', 1, 0, 25222.5, 0, NULL, NULL),
  ('BQ1', 139, CONVERT(DATETIME, '2025-11-01', 120), 29, CONVERT(DATETIME, '2025-11-29', 120), 'FAV00049', 'AO-01', NULL, '411000', 'CLI001', N'Règlement FAV00049', 1, 1, 25222.5, 1, 'Y', NULL),
  ('VTE', 140, CONVERT(DATETIME, '2025-11-01', 120), 7, CONVERT(DATETIME, '2025-11-07', 120), 'FAV00027', 'CDE-027', NULL, '411000', 'CLI003', 'Facture FAV00027 KOUASSI Amenan', 0, 0, 15222, 1, 'Z', NULL),
  ('VTE', 141, CONVERT(DATETIME, '2025-11-01', 120), 7, CONVERT(DATETIME, '2025-11-07', 120), 'FAV00027', 'CDE-027', NULL, '701100', NULL, 'Facture FAV00027 KOUASSI Amenan', 0, 1, 12900, 0, NULL, NULL),
  ('VTE', 142, CONVERT(DATETIME, '2025-11-01', 120), 7, CONVERT(DATETIME, '2025-11-07', 120), 'FAV00027', 'CDE-027', NULL, '443100', NULL, 'TVA FAV00027', 0, 1, 2322, 0, NULL, NULL),
  ('BQ1', 143, CONVERT(DATETIME, '2025-11-01', 120), 22, CONVERT(DATETIME, '2025-11-22', 120), 'FAV00027', 'CDE-027', NULL, '521001', NULL, N'Règlement FAV00027', 2, 0, 15222, 0, NULL, NULL),
  ('BQ1', 144, CONVERT(DATETIME, '2025-11-01', 120), 22, CONVERT(DATETIME, '2025-11-22', 120), 'FAV00027', 'CDE-027', NULL, '411000', 'CLI003', N'Règlement FAV00027', 2, 1, 15222, 1, 'Z', NULL),
  ('VTE', 145, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAV00028', 'CDE-028', NULL, '411000', 'CLI004', 'Facture FAV00028 MINISTERE DE LA SANTE', 0, 0, 56510, 1, 'AA', NULL),
  ('VTE', 146, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAV00028', 'CDE-028', NULL, '701100', NULL, 'Facture FAV00028 MINISTERE DE LA SANTE', 0, 1, 48500, 0, NULL, NULL),
  ('VTE', 147, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAV00028', 'CDE-028', NULL, '443200', NULL, 'TVA FAV00028', 0, 1, 720, 0, NULL, NULL),
  ('VTE', 148, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAV00028', 'CDE-028', NULL, '443100', NULL, 'TVA FAV00028', 0, 1, 7290, 0, NULL, NULL),
  ('BQ1', 149, CONVERT(DATETIME, '2025-12-01', 120), 21, CONVERT(DATETIME, '2025-12-21', 120), 'FAV00028', 'CDE-028', NULL, '521001', NULL, N'Règlement FAV00028', 4, 0, 56510, 0, NULL, NULL),
  ('BQ1', 150, CONVERT(DATETIME, '2025-12-01', 120), 21, CONVERT(DATETIME, '2025-12-21', 120), 'FAV00028', 'CDE-028', NULL, '411000', 'CLI004', N'Règlement FAV00028', 4, 1, 56510, 1, 'AA', NULL),
  ('VTE', 151, CONVERT(DATETIME, '2025-12-01', 120), 2, CONVERT(DATETIME, '2025-12-02', 120), 'FAV00029', 'CDE-029', NULL, '411000', 'CLI001', 'Facture FAV00029 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 80796, 1, 'AB', NULL),
  ('VTE', 152, CONVERT(DATETIME, '2025-12-01', 120), 2, CONVERT(DATETIME, '2025-12-02', 120), 'FAV00029', 'CDE-029', NULL, '701100', NULL, 'Facture FAV00029 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 71400, 0, NULL, NULL),
  ('VTE', 153, CONVERT(DATETIME, '2025-12-01', 120), 2, CONVERT(DATETIME, '2025-12-02', 120), 'FAV00029', 'CDE-029', NULL, '443200', NULL, 'TVA FAV00029', 0, 1, 3456, 0, NULL, NULL),
  ('VTE', 154, CONVERT(DATETIME, '2025-12-01', 120), 2, CONVERT(DATETIME, '2025-12-02', 120), 'FAV00029', 'CDE-029', NULL, '443100', NULL, 'TVA FAV00029', 0, 1, 5940, 0, NULL, NULL),
  ('BQ1', 155, CONVERT(DATETIME, '2026-01-01', 120), 14, CONVERT(DATETIME, '2026-01-14', 120), 'FAV00029', 'CDE-029', NULL, '521001', NULL, N'Règlement FAV00029', 1, 0, 80796, 0, NULL, NULL),
  ('BQ1', 156, CONVERT(DATETIME, '2026-01-01', 120), 14, CONVERT(DATETIME, '2026-01-14', 120), 'FAV00029', 'CDE-029', NULL, '411000', 'CLI001', N'Règlement FAV00029', 1, 1, 80796, 1, 'AB', NULL),
  ('VTE', 157, CONVERT(DATETIME, '2025-12-01', 120), 14, CONVERT(DATETIME, '2025-12-14', 120), 'FAV00030', 'CDE-030', NULL, '411000', 'CLI007', 'Facture FAV00030 Comptoir Export Sahel', 0, 0, 68000, 1, 'AC', NULL),
  ('VTE', 158, CONVERT(DATETIME, '2025-12-01', 120), 14, CONVERT(DATETIME, '2025-12-14', 120), 'FAV00030', 'CDE-030', NULL, '701100', NULL, 'Facture FAV00030 Comptoir Export Sahel', 0, 1, 68000, 0, NULL, NULL),
  ('BQ1', 159, CONVERT(DATETIME, '2026-01-01', 120), 18, CONVERT(DATETIME, '2026-01-18', 120), 'FAV00030', 'CDE-030', NULL, '521001', NULL, N'Règlement FAV00030', 2, 0, 68000, 0, NULL, NULL),
  ('BQ1', 160, CONVERT(DATETIME, '2026-01-01', 120), 18, CONVERT(DATETIME, '2026-01-18', 120), 'FAV00030', 'CDE-030', NULL, '411000', 'CLI007', N'Règlement FAV00030', 2, 1, 68000, 1, 'AC', NULL),
  ('VTE', 161, CONVERT(DATETIME, '2025-12-01', 120), 25, CONVERT(DATETIME, '2025-12-25', 120), 'FAV00031', 'CDE-031', NULL, '411000', 'CLI001', 'Facture FAV00031 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 181207.2, 1, 'AD', NULL),
  ('VTE', 162, CONVERT(DATETIME, '2025-12-01', 120), 25, CONVERT(DATETIME, '2025-12-25', 120), 'FAV00031', 'CDE-031', NULL, '701100', NULL, 'Facture FAV00031 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 170040, 0, NULL, NULL),
  ('VTE', 163, CONVERT(DATETIME, '2025-12-01', 120), 25, CONVERT(DATETIME, '2025-12-25', 120), 'FAV00031', 'CDE-031', NULL, '443100', NULL, 'TVA FAV00031', 0, 1, 11167.2, 0, NULL, NULL),
  ('CA01', 164, CONVERT(DATETIME, '2026-01-01', 120), 20, CONVERT(DATETIME, '2026-01-20', 120), 'FAV00031', 'CDE-031', NULL, '571000', NULL, N'Règlement FAV00031', 0, 0, 181207.2, 0, NULL, NULL),
  ('CA01', 165, CONVERT(DATETIME, '2026-01-01', 120), 20, CONVERT(DATETIME, '2026-01-20', 120), 'FAV00031', 'CDE-031', NULL, '411000', 'CLI001', N'Règlement FAV00031', 0, 1, 181207.2, 1, 'AD', NULL),
  ('VTE', 166, CONVERT(DATETIME, '2026-01-01', 120), 6, CONVERT(DATETIME, '2026-01-06', 120), 'FAV00032', 'CDE-032', NULL, '411000', 'CLI002', N'Facture FAV00032 Supermarché Le Bon Prix', 0, 0, 14620, 1, 'AE', NULL),
  ('VTE', 167, CONVERT(DATETIME, '2026-01-01', 120), 6, CONVERT(DATETIME, '2026-01-06', 120), 'FAV00032', 'CDE-032', NULL, '701100', NULL, N'Facture FAV00032 Supermarché Le Bon Prix', 0, 1, 13000, 0, NULL, NULL),
  ('VTE', 168, CONVERT(DATETIME, '2026-01-01', 120), 6, CONVERT(DATETIME, '2026-01-06', 120), 'FAV00032', 'CDE-032', NULL, '443200', NULL, 'TVA FAV00032', 0, 1, 720, 0, NULL, NULL),
  ('VTE', 169, CONVERT(DATETIME, '2026-01-01', 120), 6, CONVERT(DATETIME, '2026-01-06', 120), 'FAV00032', 'CDE-032', NULL, '443100', NULL, 'TVA FAV00032', 0, 1, 900, 0, NULL, NULL),
  ('BQ1', 170, CONVERT(DATETIME, '2026-02-01', 120), 5, CONVERT(DATETIME, '2026-02-05', 120), 'FAV00032', 'CDE-032', NULL, '521001', NULL, N'Règlement FAV00032', 2, 0, 14620, 0, NULL, NULL),
  ('BQ1', 171, CONVERT(DATETIME, '2026-02-01', 120), 5, CONVERT(DATETIME, '2026-02-05', 120), 'FAV00032', 'CDE-032', NULL, '411000', 'CLI002', N'Règlement FAV00032', 2, 1, 14620, 1, 'AE', NULL),
  ('VTE', 172, CONVERT(DATETIME, '2026-01-01', 120), 15, CONVERT(DATETIME, '2026-01-15', 120), 'FAV00033', 'CDE-033', NULL, '411000', 'CLI003', 'Facture FAV00033 KOUASSI Amenan', 0, 0, 9860, 1, 'AF', NULL),
  ('VTE', 173, CONVERT(DATETIME, '2026-01-01', 120), 15, CONVERT(DATETIME, '2026-01-15', 120), 'FAV00033', 'CDE-033', NULL, '701100', NULL, 'Facture FAV00033 KOUASSI Amenan', 0, 1, 8600, 0, NULL, NULL),
  ('VTE', 174, CONVERT(DATETIME, '2026-01-01', 120), 15, CONVERT(DATETIME, '2026-01-15', 120), 'FAV00033', 'CDE-033', NULL, '443200', NULL, 'TVA FAV00033', 0, 1, 288, 0, NULL, NULL),
  ('VTE', 175, CONVERT(DATETIME, '2026-01-01', 120), 15, CONVERT(DATETIME, '2026-01-15', 120), 'FAV00033', 'CDE-033', NULL, '443100', NULL, 'TVA FAV00033', 0, 1, 972, 0, NULL, NULL),
  ('BQ1', 176, CONVERT(DATETIME, '2026-02-01', 120), 24, CONVERT(DATETIME, '2026-02-24', 120), 'FAV00033', 'CDE-033', NULL, '521001', NULL, N'Règlement FAV00033', 1, 0, 9860, 0, NULL, NULL),
  ('BQ1', 177, CONVERT(DATETIME, '2026-02-01', 120), 24, CONVERT(DATETIME, '2026-02-24', 120), 'FAV00033', 'CDE-033', NULL, '411000', 'CLI003', N'Règlement FAV00033', 1, 1, 9860, 1, 'AF', NULL),
  ('VTE', 178, CONVERT(DATETIME, '2026-01-01', 120), 27, CONVERT(DATETIME, '2026-01-27', 120), 'FAV00034', 'CDE-034', NULL, '411000', 'CLI004', 'Facture FAV00034 MINISTERE DE LA SANTE', 0, 0, 63150, 1, 'AG', NULL),
  ('VTE', 179, CONVERT(DATETIME, '2026-01-01', 120), 27, CONVERT(DATETIME, '2026-01-27', 120), 'FAV00034', 'CDE-034', NULL, '701100', NULL, 'Facture FAV00034 MINISTERE DE LA SANTE', 0, 1, 59100, 0, NULL, NULL),
  ('VTE', 180, CONVERT(DATETIME, '2026-01-01', 120), 27, CONVERT(DATETIME, '2026-01-27', 120), 'FAV00034', 'CDE-034', NULL, '443200', NULL, 'TVA FAV00034', 0, 1, 1728, 0, NULL, NULL),
  ('VTE', 181, CONVERT(DATETIME, '2026-01-01', 120), 27, CONVERT(DATETIME, '2026-01-27', 120), 'FAV00034', 'CDE-034', NULL, '443100', NULL, 'TVA FAV00034', 0, 1, 2322, 0, NULL, NULL),
  ('BQ1', 182, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAV00034', 'CDE-034', NULL, '521001', NULL, N'Règlement FAV00034', 4, 0, 63150, 0, NULL, NULL),
  ('BQ1', 183, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAV00034', 'CDE-034', NULL, '411000', 'CLI004', N'Règlement FAV00034', 4, 1, 63150, 1, 'AG', NULL),
  ('VTE', 184, CONVERT(DATETIME, '2026-02-01', 120), 8, CONVERT(DATETIME, '2026-02-08', 120), 'FAV00035', 'CDE-035', NULL, '411000', 'CLI001', 'Facture FAV00035 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 14160, 1, 'AH', NULL),
  ('VTE', 185, CONVERT(DATETIME, '2026-02-01', 120), 8, CONVERT(DATETIME, '2026-02-08', 120), 'FAV00035', 'CDE-035', NULL, '701100', NULL, 'Facture FAV00035 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 12000, 0, NULL, NULL),
  ('VTE', 186, CONVERT(DATETIME, '2026-02-01', 120), 8, CONVERT(DATETIME, '2026-02-08', 120), 'FAV00035', 'CDE-035', NULL, '443100', NULL, 'TVA FAV00035', 0, 1, 2160, 0, NULL, NULL),
  ('BQ1', 187, CONVERT(DATETIME, '2026-02-01', 120), 24, CONVERT(DATETIME, '2026-02-24', 120), 'FAV00035', 'CDE-035', NULL, '521001', NULL, N'Règlement FAV00035', 4, 0, 14160, 0, NULL, NULL),
  ('BQ1', 188, CONVERT(DATETIME, '2026-02-01', 120), 24, CONVERT(DATETIME, '2026-02-24', 120), 'FAV00035', 'CDE-035', NULL, '411000', 'CLI001', N'Règlement FAV00035', 4, 1, 14160, 1, 'AH', NULL),
  ('VTE', 189, CONVERT(DATETIME, '2026-02-01', 120), 9, CONVERT(DATETIME, '2026-02-09', 120), 'FAV00050', 'AO-02', NULL, '411000', 'CLI002', N'Facture FAV00050 Supermarché Le Bon Prix', 0, 0, 16874, 1, 'AI', NULL),
  ('VTE', 190, CONVERT(DATETIME, '2026-02-01', 120), 9, CONVERT(DATETIME, '2026-02-09', 120), 'FAV00050', 'AO-02', NULL, '701100', NULL, N'Facture FAV00050 Supermarché Le Bon Prix', 0, 1, 14300, 0, NULL, NULL),
  ('VTE', 191, CONVERT(DATETIME, '2026-02-01', 120), 9, CONVERT(DATETIME, '2026-02-09', 120), 'FAV00050', 'AO-02', NULL, '443100', NULL, 'TVA FAV00050', 0, 1, 2574, 0, NULL, NULL),
  ('BQ1', 192, CONVERT(DATETIME, '2026-03-01', 120), 10, CONVERT(DATETIME, '2026-03-10', 120), 'FAV00050', 'AO-02', NULL, '521001', NULL, N'Règlement FAV00050', 2, 0, 16874, 0, NULL, NULL),
  ('BQ1', 193, CONVERT(DATETIME, '2026-03-01', 120), 10, CONVERT(DATETIME, '2026-03-10', 120), 'FAV00050', 'AO-02', NULL, '411000', 'CLI002', N'Règlement FAV00050', 2, 1, 16874, 1, 'AI', NULL),
  ('VTE', 194, CONVERT(DATETIME, '2026-02-01', 120), 22, CONVERT(DATETIME, '2026-02-22', 120), 'FAV00036', 'CDE-036', NULL, '411000', 'CLI007', 'Facture FAV00036 Comptoir Export Sahel', 0, 0, 148000, 1, 'AJ', NULL),
  ('VTE', 195, CONVERT(DATETIME, '2026-02-01', 120), 22, CONVERT(DATETIME, '2026-02-22', 120), 'FAV00036', 'CDE-036', NULL, '701100', NULL, 'Facture FAV00036 Comptoir Export Sahel', 0, 1, 148000, 0, NULL, NULL),
  ('BQ1', 196, CONVERT(DATETIME, '2026-03-01', 120), 16, CONVERT(DATETIME, '2026-03-16', 120), 'FAV00036', 'CDE-036', NULL, '521001', NULL, N'Règlement FAV00036', 1, 0, 148000, 0, NULL, NULL),
  ('BQ1', 197, CONVERT(DATETIME, '2026-03-01', 120), 16, CONVERT(DATETIME, '2026-03-16', 120), 'FAV00036', 'CDE-036', NULL, '411000', 'CLI007', N'Règlement FAV00036', 1, 1, 148000, 1, 'AJ', NULL),
  ('VTE', 198, CONVERT(DATETIME, '2026-03-01', 120), 3, CONVERT(DATETIME, '2026-03-03', 120), 'FAV00037', 'CDE-037', NULL, '411000', 'CLI001', 'Facture FAV00037 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 0, 17841.6, 1, 'AK', NULL),
  ('VTE', 199, CONVERT(DATETIME, '2026-03-01', 120), 3, CONVERT(DATETIME, '2026-03-03', 120), 'FAV00037', 'CDE-037', NULL, '701100', NULL, 'Facture FAV00037 SOCIETE IVOIRIENNE DE DISTRIBU', 0, 1, 15120, 0, NULL, NULL),
  ('VTE', 200, CONVERT(DATETIME, '2026-03-01', 120), 3, CONVERT(DATETIME, '2026-03-03', 120), 'FAV00037', 'CDE-037', NULL, '443100', NULL, 'TVA FAV00037', 0, 1, 2721.6, 0, NULL, NULL)
GO

INSERT INTO F_ECRITUREC (JO_Num, EC_No, JM_Date, EC_Jour, EC_Date, EC_Piece, EC_RefPiece, EC_TresoPiece, CG_Num, CT_Num, EC_Intitule, N_Reglement, EC_Sens, EC_Montant, EC_Lettre, EC_Lettrage, EC_Reference) VALUES
  ('BQ1', 201, CONVERT(DATETIME, '2026-04-01', 120), 11, CONVERT(DATETIME, '2026-04-11', 120), 'FAV00037', 'CDE-037', NULL, '521001', NULL, N'Règlement FAV00037', 1, 0, 17841.6, 0, NULL, NULL),
  ('BQ1', 202, CONVERT(DATETIME, '2026-04-01', 120), 11, CONVERT(DATETIME, '2026-04-11', 120), 'FAV00037', 'CDE-037', NULL, '411000', 'CLI001', N'Règlement FAV00037', 1, 1, 17841.6, 1, 'AK', NULL),
  ('VTE', 203, CONVERT(DATETIME, '2026-03-01', 120), 15, CONVERT(DATETIME, '2026-03-15', 120), 'FAV00038', 'CDE-038', NULL, '411000', 'CLI002', N'Facture FAV00038 Supermarché Le Bon Prix', 0, 0, 80454, 1, 'AL', NULL),
  ('VTE', 204, CONVERT(DATETIME, '2026-03-01', 120), 15, CONVERT(DATETIME, '2026-03-15', 120), 'FAV00038', 'CDE-038', NULL, '701100', NULL, N'Facture FAV00038 Supermarché Le Bon Prix', 0, 1, 72300, 0, NULL, NULL),
  ('VTE', 205, CONVERT(DATETIME, '2026-03-01', 120), 15, CONVERT(DATETIME, '2026-03-15', 120), 'FAV00038', 'CDE-038', NULL, '443100', NULL, 'TVA FAV00038', 0, 1, 8154, 0, NULL, NULL),
  ('BQ1', 206, CONVERT(DATETIME, '2026-04-01', 120), 10, CONVERT(DATETIME, '2026-04-10', 120), 'FAV00038', 'CDE-038', NULL, '521001', NULL, N'Règlement FAV00038', 2, 0, 80454, 0, NULL, NULL),
  ('BQ1', 207, CONVERT(DATETIME, '2026-04-01', 120), 10, CONVERT(DATETIME, '2026-04-10', 120), 'FAV00038', 'CDE-038', NULL, '411000', 'CLI002', N'Règlement FAV00038', 2, 1, 80454, 1, 'AL', NULL),
  ('VTE', 208, CONVERT(DATETIME, '2026-03-01', 120), 24, CONVERT(DATETIME, '2026-03-24', 120), 'FAV00039', 'CDE-039', NULL, '411000', 'CLI003', 'Facture FAV00039 KOUASSI Amenan', 0, 0, 18750, 1, 'AM', NULL),
  ('VTE', 209, CONVERT(DATETIME, '2026-03-01', 120), 24, CONVERT(DATETIME, '2026-03-24', 120), 'FAV00039', 'CDE-039', NULL, '701100', NULL, 'Facture FAV00039 KOUASSI Amenan', 0, 1, 16500, 0, NULL, NULL),
  ('VTE', 210, CONVERT(DATETIME, '2026-03-01', 120), 24, CONVERT(DATETIME, '2026-03-24', 120), 'FAV00039', 'CDE-039', NULL, '443200', NULL, 'TVA FAV00039', 0, 1, 720, 0, NULL, NULL),
  ('VTE', 211, CONVERT(DATETIME, '2026-03-01', 120), 24, CONVERT(DATETIME, '2026-03-24', 120), 'FAV00039', 'CDE-039', NULL, '443100', NULL, 'TVA FAV00039', 0, 1, 1530, 0, NULL, NULL),
  ('BQ1', 212, CONVERT(DATETIME, '2026-05-01', 120), 3, CONVERT(DATETIME, '2026-05-03', 120), 'FAV00039', 'CDE-039', NULL, '521001', NULL, N'Règlement FAV00039', 1, 0, 18750, 0, NULL, NULL),
  ('BQ1', 213, CONVERT(DATETIME, '2026-05-01', 120), 3, CONVERT(DATETIME, '2026-05-03', 120), 'FAV00039', 'CDE-039', NULL, '411000', 'CLI003', N'Règlement FAV00039', 1, 1, 18750, 1, 'AM', NULL),
  ('ACH', 214, CONVERT(DATETIME, '2025-01-01', 120), 15, CONVERT(DATETIME, '2025-01-15', 120), 'FAA00001', NULL, NULL, '601001', NULL, 'Facture FAA00001 Brasserie du Golfe', 0, 0, 160000, 0, NULL, NULL),
  ('ACH', 215, CONVERT(DATETIME, '2025-01-01', 120), 15, CONVERT(DATETIME, '2025-01-15', 120), 'FAA00001', NULL, NULL, '44566', NULL, 'TVA FAA00001', 0, 0, 28800, 0, NULL, NULL),
  ('ACH', 216, CONVERT(DATETIME, '2025-01-01', 120), 15, CONVERT(DATETIME, '2025-01-15', 120), 'FAA00001', NULL, NULL, '401000', 'FRS001', 'Facture FAA00001 Brasserie du Golfe', 0, 1, 188800, 1, 'AN', NULL),
  ('BQ1', 217, CONVERT(DATETIME, '2025-02-01', 120), 14, CONVERT(DATETIME, '2025-02-14', 120), 'FAA00001', NULL, NULL, '401000', 'FRS001', N'Règlement FAA00001', 1, 0, 188800, 1, 'AN', NULL),
  ('BQ1', 218, CONVERT(DATETIME, '2025-02-01', 120), 14, CONVERT(DATETIME, '2025-02-14', 120), 'FAA00001', NULL, NULL, '521001', NULL, N'Règlement FAA00001', 1, 1, 188800, 0, NULL, NULL),
  ('ACH', 219, CONVERT(DATETIME, '2025-02-01', 120), 24, CONVERT(DATETIME, '2025-02-24', 120), 'FAA00002', NULL, NULL, '601001', NULL, 'Facture FAA00002 Moulins de la Lagune', 0, 0, 175000, 0, NULL, NULL),
  ('ACH', 220, CONVERT(DATETIME, '2025-02-01', 120), 24, CONVERT(DATETIME, '2025-02-24', 120), 'FAA00002', NULL, NULL, '44566', NULL, 'TVA FAA00002', 0, 0, 31500, 0, NULL, NULL),
  ('ACH', 221, CONVERT(DATETIME, '2025-02-01', 120), 24, CONVERT(DATETIME, '2025-02-24', 120), 'FAA00002', NULL, NULL, '401000', 'FRS002', 'Facture FAA00002 Moulins de la Lagune', 0, 1, 206500, 1, 'AO', NULL),
  ('BQ1', 222, CONVERT(DATETIME, '2025-03-01', 120), 26, CONVERT(DATETIME, '2025-03-26', 120), 'FAA00002', NULL, NULL, '401000', 'FRS002', N'Règlement FAA00002', 1, 0, 206500, 1, 'AO', NULL),
  ('BQ1', 223, CONVERT(DATETIME, '2025-03-01', 120), 26, CONVERT(DATETIME, '2025-03-26', 120), 'FAA00002', NULL, NULL, '521001', NULL, N'Règlement FAA00002', 1, 1, 206500, 0, NULL, NULL),
  ('ACH', 224, CONVERT(DATETIME, '2025-04-01', 120), 5, CONVERT(DATETIME, '2025-04-05', 120), 'FAA00003', NULL, NULL, '601001', NULL, 'Facture FAA00003 Chimie Entretien CI', 0, 0, 375000, 0, NULL, NULL),
  ('ACH', 225, CONVERT(DATETIME, '2025-04-01', 120), 5, CONVERT(DATETIME, '2025-04-05', 120), 'FAA00003', NULL, NULL, '44566', NULL, 'TVA FAA00003', 0, 0, 67500, 0, NULL, NULL),
  ('ACH', 226, CONVERT(DATETIME, '2025-04-01', 120), 5, CONVERT(DATETIME, '2025-04-05', 120), 'FAA00003', NULL, NULL, '401000', 'FRS004', 'Facture FAA00003 Chimie Entretien CI', 0, 1, 442500, 1, 'AP', NULL),
  ('BQ1', 227, CONVERT(DATETIME, '2025-05-01', 120), 5, CONVERT(DATETIME, '2025-05-05', 120), 'FAA00003', NULL, NULL, '401000', 'FRS004', N'Règlement FAA00003', 2, 0, 442500, 1, 'AP', NULL),
  ('BQ1', 228, CONVERT(DATETIME, '2025-05-01', 120), 5, CONVERT(DATETIME, '2025-05-05', 120), 'FAA00003', NULL, NULL, '521001', NULL, N'Règlement FAA00003', 2, 1, 442500, 0, NULL, NULL),
  ('ACH', 229, CONVERT(DATETIME, '2025-05-01', 120), 5, CONVERT(DATETIME, '2025-05-05', 120), 'FAA00004', NULL, NULL, '601001', NULL, 'Facture FAA00004 Brasserie du Golfe', 0, 0, 145000, 0, NULL, NULL),
  ('ACH', 230, CONVERT(DATETIME, '2025-05-01', 120), 5, CONVERT(DATETIME, '2025-05-05', 120), 'FAA00004', NULL, NULL, '44566', NULL, 'TVA FAA00004', 0, 0, 26100, 0, NULL, NULL),
  ('ACH', 231, CONVERT(DATETIME, '2025-05-01', 120), 5, CONVERT(DATETIME, '2025-05-05', 120), 'FAA00004', NULL, NULL, '401000', 'FRS001', 'Facture FAA00004 Brasserie du Golfe', 0, 1, 171100, 1, 'AQ', NULL),
  ('BQ1', 232, CONVERT(DATETIME, '2025-06-01', 120), 4, CONVERT(DATETIME, '2025-06-04', 120), 'FAA00004', NULL, NULL, '401000', 'FRS001', N'Règlement FAA00004', 2, 0, 171100, 1, 'AQ', NULL),
  ('BQ1', 233, CONVERT(DATETIME, '2025-06-01', 120), 4, CONVERT(DATETIME, '2025-06-04', 120), 'FAA00004', NULL, NULL, '521001', NULL, N'Règlement FAA00004', 2, 1, 171100, 0, NULL, NULL),
  ('ACH', 234, CONVERT(DATETIME, '2025-06-01', 120), 4, CONVERT(DATETIME, '2025-06-04', 120), 'FAA00005', NULL, NULL, '601001', NULL, 'Facture FAA00005 Moulins de la Lagune', 0, 0, 735000, 0, NULL, NULL),
  ('ACH', 235, CONVERT(DATETIME, '2025-06-01', 120), 4, CONVERT(DATETIME, '2025-06-04', 120), 'FAA00005', NULL, NULL, '44566', NULL, 'TVA FAA00005', 0, 0, 132300, 0, NULL, NULL),
  ('ACH', 236, CONVERT(DATETIME, '2025-06-01', 120), 4, CONVERT(DATETIME, '2025-06-04', 120), 'FAA00005', NULL, NULL, '401000', 'FRS002', 'Facture FAA00005 Moulins de la Lagune', 0, 1, 867300, 1, 'AR', NULL),
  ('BQ1', 237, CONVERT(DATETIME, '2025-07-01', 120), 4, CONVERT(DATETIME, '2025-07-04', 120), 'FAA00005', NULL, NULL, '401000', 'FRS002', N'Règlement FAA00005', 1, 0, 867300, 1, 'AR', NULL),
  ('BQ1', 238, CONVERT(DATETIME, '2025-07-01', 120), 4, CONVERT(DATETIME, '2025-07-04', 120), 'FAA00005', NULL, NULL, '521001', NULL, N'Règlement FAA00005', 1, 1, 867300, 0, NULL, NULL),
  ('ACH', 239, CONVERT(DATETIME, '2025-07-01', 120), 9, CONVERT(DATETIME, '2025-07-09', 120), 'FAA00006', NULL, NULL, '601001', NULL, 'Facture FAA00006 Chimie Entretien CI', 0, 0, 375000, 0, NULL, NULL),
  ('ACH', 240, CONVERT(DATETIME, '2025-07-01', 120), 9, CONVERT(DATETIME, '2025-07-09', 120), 'FAA00006', NULL, NULL, '44566', NULL, 'TVA FAA00006', 0, 0, 67500, 0, NULL, NULL),
  ('ACH', 241, CONVERT(DATETIME, '2025-07-01', 120), 9, CONVERT(DATETIME, '2025-07-09', 120), 'FAA00006', NULL, NULL, '401000', 'FRS004', 'Facture FAA00006 Chimie Entretien CI', 0, 1, 442500, 1, 'AS', NULL),
  ('BQ1', 242, CONVERT(DATETIME, '2025-08-01', 120), 8, CONVERT(DATETIME, '2025-08-08', 120), 'FAA00006', NULL, NULL, '401000', 'FRS004', N'Règlement FAA00006', 1, 0, 442500, 1, 'AS', NULL),
  ('BQ1', 243, CONVERT(DATETIME, '2025-08-01', 120), 8, CONVERT(DATETIME, '2025-08-08', 120), 'FAA00006', NULL, NULL, '521001', NULL, N'Règlement FAA00006', 1, 1, 442500, 0, NULL, NULL),
  ('ACH', 244, CONVERT(DATETIME, '2025-08-01', 120), 13, CONVERT(DATETIME, '2025-08-13', 120), 'FAA00007', NULL, NULL, '601001', NULL, 'Facture FAA00007 Brasserie du Golfe', 0, 0, 25000, 0, NULL, NULL),
  ('ACH', 245, CONVERT(DATETIME, '2025-08-01', 120), 13, CONVERT(DATETIME, '2025-08-13', 120), 'FAA00007', NULL, NULL, '44566', NULL, 'TVA FAA00007', 0, 0, 4500, 0, NULL, NULL),
  ('ACH', 246, CONVERT(DATETIME, '2025-08-01', 120), 13, CONVERT(DATETIME, '2025-08-13', 120), 'FAA00007', NULL, NULL, '401000', 'FRS001', 'Facture FAA00007 Brasserie du Golfe', 0, 1, 29500, 1, 'AT', NULL),
  ('BQ1', 247, CONVERT(DATETIME, '2025-09-01', 120), 12, CONVERT(DATETIME, '2025-09-12', 120), 'FAA00007', NULL, NULL, '401000', 'FRS001', N'Règlement FAA00007', 2, 0, 29500, 1, 'AT', NULL),
  ('BQ1', 248, CONVERT(DATETIME, '2025-09-01', 120), 12, CONVERT(DATETIME, '2025-09-12', 120), 'FAA00007', NULL, NULL, '521001', NULL, N'Règlement FAA00007', 2, 1, 29500, 0, NULL, NULL),
  ('ACH', 249, CONVERT(DATETIME, '2025-09-01', 120), 17, CONVERT(DATETIME, '2025-09-17', 120), 'FAA00008', NULL, NULL, '601001', NULL, 'Facture FAA00008 Moulins de la Lagune', 0, 0, 770000, 0, NULL, NULL),
  ('ACH', 250, CONVERT(DATETIME, '2025-09-01', 120), 17, CONVERT(DATETIME, '2025-09-17', 120), 'FAA00008', NULL, NULL, '44566', NULL, 'TVA FAA00008', 0, 0, 138600, 0, NULL, NULL),
  ('ACH', 251, CONVERT(DATETIME, '2025-09-01', 120), 17, CONVERT(DATETIME, '2025-09-17', 120), 'FAA00008', NULL, NULL, '401000', 'FRS002', 'Facture FAA00008 Moulins de la Lagune', 0, 1, 908600, 1, 'AU', NULL),
  ('BQ1', 252, CONVERT(DATETIME, '2025-10-01', 120), 17, CONVERT(DATETIME, '2025-10-17', 120), 'FAA00008', NULL, NULL, '401000', 'FRS002', N'Règlement FAA00008', 2, 0, 908600, 1, 'AU', NULL),
  ('BQ1', 253, CONVERT(DATETIME, '2025-10-01', 120), 17, CONVERT(DATETIME, '2025-10-17', 120), 'FAA00008', NULL, NULL, '521001', NULL, N'Règlement FAA00008', 2, 1, 908600, 0, NULL, NULL),
  ('ACH', 254, CONVERT(DATETIME, '2025-10-01', 120), 22, CONVERT(DATETIME, '2025-10-22', 120), 'FAA00009', NULL, NULL, '601001', NULL, 'Facture FAA00009 Chimie Entretien CI', 0, 0, 195000, 0, NULL, NULL),
  ('ACH', 255, CONVERT(DATETIME, '2025-10-01', 120), 22, CONVERT(DATETIME, '2025-10-22', 120), 'FAA00009', NULL, NULL, '44566', NULL, 'TVA FAA00009', 0, 0, 35100, 0, NULL, NULL),
  ('ACH', 256, CONVERT(DATETIME, '2025-10-01', 120), 22, CONVERT(DATETIME, '2025-10-22', 120), 'FAA00009', NULL, NULL, '401000', 'FRS004', 'Facture FAA00009 Chimie Entretien CI', 0, 1, 230100, 1, 'AV', NULL),
  ('BQ1', 257, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAA00009', NULL, NULL, '401000', 'FRS004', N'Règlement FAA00009', 2, 0, 230100, 1, 'AV', NULL),
  ('BQ1', 258, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAA00009', NULL, NULL, '521001', NULL, N'Règlement FAA00009', 2, 1, 230100, 0, NULL, NULL),
  ('ACH', 259, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAA00010', NULL, NULL, '601001', NULL, 'Facture FAA00010 Brasserie du Golfe', 0, 0, 80000, 0, NULL, NULL),
  ('ACH', 260, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAA00010', NULL, NULL, '44566', NULL, 'TVA FAA00010', 0, 0, 14400, 0, NULL, NULL),
  ('ACH', 261, CONVERT(DATETIME, '2025-11-01', 120), 21, CONVERT(DATETIME, '2025-11-21', 120), 'FAA00010', NULL, NULL, '401000', 'FRS001', 'Facture FAA00010 Brasserie du Golfe', 0, 1, 94400, 1, 'AW', NULL),
  ('BQ1', 262, CONVERT(DATETIME, '2025-12-01', 120), 21, CONVERT(DATETIME, '2025-12-21', 120), 'FAA00010', NULL, NULL, '401000', 'FRS001', N'Règlement FAA00010', 2, 0, 94400, 1, 'AW', NULL),
  ('BQ1', 263, CONVERT(DATETIME, '2025-12-01', 120), 21, CONVERT(DATETIME, '2025-12-21', 120), 'FAA00010', NULL, NULL, '521001', NULL, N'Règlement FAA00010', 2, 1, 94400, 0, NULL, NULL),
  ('ACH', 264, CONVERT(DATETIME, '2025-12-01', 120), 31, CONVERT(DATETIME, '2025-12-31', 120), 'FAA00011', NULL, NULL, '601001', NULL, 'Facture FAA00011 Moulins de la Lagune', 0, 0, 350000, 0, NULL, NULL),
  ('ACH', 265, CONVERT(DATETIME, '2025-12-01', 120), 31, CONVERT(DATETIME, '2025-12-31', 120), 'FAA00011', NULL, NULL, '44566', NULL, 'TVA FAA00011', 0, 0, 63000, 0, NULL, NULL),
  ('ACH', 266, CONVERT(DATETIME, '2025-12-01', 120), 31, CONVERT(DATETIME, '2025-12-31', 120), 'FAA00011', NULL, NULL, '401000', 'FRS002', 'Facture FAA00011 Moulins de la Lagune', 0, 1, 413000, 1, 'AX', NULL),
  ('BQ1', 267, CONVERT(DATETIME, '2026-01-01', 120), 30, CONVERT(DATETIME, '2026-01-30', 120), 'FAA00011', NULL, NULL, '401000', 'FRS002', N'Règlement FAA00011', 2, 0, 413000, 1, 'AX', NULL),
  ('BQ1', 268, CONVERT(DATETIME, '2026-01-01', 120), 30, CONVERT(DATETIME, '2026-01-30', 120), 'FAA00011', NULL, NULL, '521001', NULL, N'Règlement FAA00011', 2, 1, 413000, 0, NULL, NULL),
  ('ACH', 269, CONVERT(DATETIME, '2026-01-01', 120), 30, CONVERT(DATETIME, '2026-01-30', 120), 'FAA00012', NULL, NULL, '601001', NULL, 'Facture FAA00012 Chimie Entretien CI', 0, 0, 60000, 0, NULL, NULL),
  ('ACH', 270, CONVERT(DATETIME, '2026-01-01', 120), 30, CONVERT(DATETIME, '2026-01-30', 120), 'FAA00012', NULL, NULL, '44566', NULL, 'TVA FAA00012', 0, 0, 10800, 0, NULL, NULL),
  ('ACH', 271, CONVERT(DATETIME, '2026-01-01', 120), 30, CONVERT(DATETIME, '2026-01-30', 120), 'FAA00012', NULL, NULL, '401000', 'FRS004', 'Facture FAA00012 Chimie Entretien CI', 0, 1, 70800, 1, 'AY', NULL),
  ('BQ1', 272, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAA00012', NULL, NULL, '401000', 'FRS004', N'Règlement FAA00012', 1, 0, 70800, 1, 'AY', NULL),
  ('BQ1', 273, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAA00012', NULL, NULL, '521001', NULL, N'Règlement FAA00012', 1, 1, 70800, 0, NULL, NULL),
  ('ACH', 274, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAA00013', NULL, NULL, '601001', NULL, 'Facture FAA00013 Brasserie du Golfe', 0, 0, 30000, 0, NULL, NULL),
  ('ACH', 275, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAA00013', NULL, NULL, '44566', NULL, 'TVA FAA00013', 0, 0, 5400, 0, NULL, NULL),
  ('ACH', 276, CONVERT(DATETIME, '2026-03-01', 120), 1, CONVERT(DATETIME, '2026-03-01', 120), 'FAA00013', NULL, NULL, '401000', 'FRS001', 'Facture FAA00013 Brasserie du Golfe', 0, 1, 35400, 1, 'AZ', NULL),
  ('BQ1', 277, CONVERT(DATETIME, '2026-03-01', 120), 31, CONVERT(DATETIME, '2026-03-31', 120), 'FAA00013', NULL, NULL, '401000', 'FRS001', N'Règlement FAA00013', 1, 0, 35400, 1, 'AZ', NULL),
  ('BQ1', 278, CONVERT(DATETIME, '2026-03-01', 120), 31, CONVERT(DATETIME, '2026-03-31', 120), 'FAA00013', NULL, NULL, '521001', NULL, N'Règlement FAA00013', 1, 1, 35400, 0, NULL, NULL),
  ('ACH', 279, CONVERT(DATETIME, '2026-03-01', 120), 31, CONVERT(DATETIME, '2026-03-31', 120), 'FAA00014', NULL, NULL, '601001', NULL, 'Facture FAA00014 Moulins de la Lagune', 0, 0, 245000, 0, NULL, NULL),
  ('ACH', 280, CONVERT(DATETIME, '2026-03-01', 120), 31, CONVERT(DATETIME, '2026-03-31', 120), 'FAA00014', NULL, NULL, '44566', NULL, 'TVA FAA00014', 0, 0, 44100, 0, NULL, NULL),
  ('ACH', 281, CONVERT(DATETIME, '2026-03-01', 120), 31, CONVERT(DATETIME, '2026-03-31', 120), 'FAA00014', NULL, NULL, '401000', 'FRS002', 'Facture FAA00014 Moulins de la Lagune', 0, 1, 289100, 1, 'BA', NULL),
  ('BQ1', 282, CONVERT(DATETIME, '2026-04-01', 120), 30, CONVERT(DATETIME, '2026-04-30', 120), 'FAA00014', NULL, NULL, '401000', 'FRS002', N'Règlement FAA00014', 2, 0, 289100, 1, 'BA', NULL),
  ('BQ1', 283, CONVERT(DATETIME, '2026-04-01', 120), 30, CONVERT(DATETIME, '2026-04-30', 120), 'FAA00014', NULL, NULL, '521001', NULL, N'Règlement FAA00014', 2, 1, 289100, 0, NULL, NULL),
  ('BQ1', 284, CONVERT(DATETIME, '2026-03-01', 120), 5, CONVERT(DATETIME, '2026-03-05', 120), 'LOY202603', NULL, NULL, '622000', NULL, N'Loyer entrepôt 03/2026', 1, 0, 250000, 0, NULL, NULL),
  ('BQ1', 285, CONVERT(DATETIME, '2026-03-01', 120), 5, CONVERT(DATETIME, '2026-03-05', 120), 'LOY202603', NULL, NULL, '521001', NULL, N'Loyer entrepôt 03/2026', 1, 1, 250000, 0, NULL, NULL),
  ('BQ1', 286, CONVERT(DATETIME, '2026-04-01', 120), 5, CONVERT(DATETIME, '2026-04-05', 120), 'LOY202604', NULL, NULL, '622000', NULL, N'Loyer entrepôt 04/2026', 1, 0, 250000, 0, NULL, NULL),
  ('BQ1', 287, CONVERT(DATETIME, '2026-04-01', 120), 5, CONVERT(DATETIME, '2026-04-05', 120), 'LOY202604', NULL, NULL, '521001', NULL, N'Loyer entrepôt 04/2026', 1, 1, 250000, 0, NULL, NULL),
  ('BQ1', 288, CONVERT(DATETIME, '2026-05-01', 120), 5, CONVERT(DATETIME, '2026-05-05', 120), 'LOY202605', NULL, NULL, '622000', NULL, N'Loyer entrepôt 05/2026', 1, 0, 250000, 0, NULL, NULL),
  ('BQ1', 289, CONVERT(DATETIME, '2026-05-01', 120), 5, CONVERT(DATETIME, '2026-05-05', 120), 'LOY202605', NULL, NULL, '521001', NULL, N'Loyer entrepôt 05/2026', 1, 1, 250000, 0, NULL, NULL),
  ('CA01', 290, CONVERT(DATETIME, '2026-06-01', 120), 2, CONVERT(DATETIME, '2026-06-02', 120), 'DEP0000001', 'CIE-0526', 'ENERGIE', '605200', NULL, N'Facture électricité mai', 0, 0, 85000, 0, NULL, 'NUVDEP'),
  ('CA01', 291, CONVERT(DATETIME, '2026-06-01', 120), 2, CONVERT(DATETIME, '2026-06-02', 120), 'DEP0000001', 'CIE-0526', 'ENERGIE', '44566', NULL, N'Facture électricité mai', 0, 0, 15300, 0, NULL, 'NUVDEP'),
  ('CA01', 292, CONVERT(DATETIME, '2026-06-01', 120), 2, CONVERT(DATETIME, '2026-06-02', 120), 'DEP0000001', 'CIE-0526', 'ENERGIE', '571000', NULL, N'Facture électricité mai', 0, 1, 100300, 0, NULL, 'NUVDEP')
GO

INSERT INTO F_ECRITUREA (EC_No, N_Analytique, EA_Ligne, CA_Num, EA_Montant, EA_Quantite) VALUES
  (284, 1, 1, 'LOGISTIQUE', 250000, 1),
  (286, 1, 1, 'LOGISTIQUE', 250000, 1),
  (288, 1, 1, 'LOGISTIQUE', 250000, 1),
  (290, 1, 1, 'ADMIN', 85000, 1)
GO

-- Tills.
INSERT INTO F_CAISSE (CA_No, CA_Intitule, DE_No, CO_No, CO_NoCaissier, CT_Num, JO_Num, CA_Souche, CA_ImpTicket, CA_SaisieVendeur, N_Clavier) VALUES
  (1, 'Caisse Plateau', 1, 1, 2, 'CLIDIV', 'CA01', 0, 1, 0, 1),
  (2, 'Caisse Yopougon', 2, 1, 6, 'CLIDIV', 'CA01', 0, 1, 1, 1)
GO

INSERT INTO F_CAISSECAISSIER (CA_No, CO_No) VALUES
  (1, 2),
  (2, 2),
  (2, 6)
GO

-- Till closures (till 2 has no archived ticket on its closure day).
INSERT INTO F_CAISSETOTAL (CA_No, CAT_No, CAT_DateCloture, CAT_HeureCloture, CAT_Total) VALUES
  (1, 1, CONVERT(DATETIME, '2026-06-12', 120), '19:02:11', 16700),
  (1, 2, CONVERT(DATETIME, '2026-06-13', 120), '13:00:05', 4500),
  (1, 3, CONVERT(DATETIME, '2026-06-13', 120), '19:30:40', 9000),
  (1, 4, CONVERT(DATETIME, '2026-06-14', 120), '18:45:00', 3000),
  (2, 1, CONVERT(DATETIME, '2026-06-13', 120), '20:10:00', 25000)
GO

-- Archived till tickets (TK0000006 is also a live document).
INSERT INTO F_TICKETARCHIVE (TA_Piece, TA_Date, TA_Heure, CA_No, CO_NoCaissier, CT_Num, DO_Piece) VALUES
  ('TK0000001', CONVERT(DATETIME, '2026-06-12', 120), '10:05:12', 1, 2, 'CLIDIV', NULL),
  ('TK0000002', CONVERT(DATETIME, '2026-06-12', 120), '16:40:00', 1, 2, NULL, NULL),
  ('TK0000003', CONVERT(DATETIME, '2026-06-13', 120), '12:10:45', 1, 2, 'CLIDIV', NULL),
  ('TK0000004', CONVERT(DATETIME, '2026-06-13', 120), '17:55:30', 1, 2, 'CLIDIV', NULL),
  ('TK0000005', CONVERT(DATETIME, '2026-06-14', 120), '11:20:00', 1, 2, 'CLIDIV', NULL),
  ('TK0000006', CONVERT(DATETIME, '2026-06-15', 120), '09:15:32', 1, 2, 'CLIDIV', 'FAV00047'),
  ('TK0000007', CONVERT(DATETIME, '2026-06-15', 120), '10:02:18', 1, 2, 'CLIDIV', NULL)
GO

INSERT INTO F_LIGNEARCHIVE (TA_Piece, LA_Ligne, AR_Ref, LA_Design, LA_Qte, LA_PrixUnitaire, LA_PUTTC) VALUES
  ('TK0000001', 1, 'BOI001', N'Eau minérale 1,5 L', 12, 400, 400),
  ('TK0000001', 2, 'BOI003', 'Soda cola 33 cl', 24, 350, NULL),
  ('TK0000002', 1, 'ALI003', 'Sucre en morceaux 1 kg', 3, 1000, 1000),
  ('TK0000002', 2, 'ENT001', 'Savon de Marseille 400 g', 1, 500, NULL),
  ('TK0000003', 1, 'ALI001', N'Riz parfumé 5 kg', 1, 4500, 4500),
  ('TK0000004', 1, 'BOI002', 'Jus d''orange 1 L', 8, 1000, 1000),
  ('TK0000004', 2, 'ENT001', 'Savon de Marseille 400 g', 2, 500, NULL),
  ('TK0000005', 1, 'ALI003', 'Sucre en morceaux 1 kg', 3, 1000, 1000),
  ('TK0000006', 1, 'BOI001', N'Eau minérale 1,5 L', 6, 400, 400),
  ('TK0000006', 2, 'ALI003', 'Sucre en morceaux 1 kg', 2, 1000, NULL),
  ('TK0000007', 1, 'BOI003', 'Soda cola 33 cl', 6, 350, 350)
GO

INSERT INTO F_REGLEARCHIVE (TA_Piece, N_Reglement, RA_Montant) VALUES
  ('TK0000001', 0, 13200),
  ('TK0000002', 4, 3500),
  ('TK0000004', 3, 600),
  ('TK0000004', 4, 400),
  ('TK0000004', 1, 8000),
  ('TK0000005', 2, 3000),
  ('TK0000006', 0, 4400),
  ('TK0000007', 0, 2100)
GO

-- Till keyboards (keyboard 2 is not attached to a till).
INSERT INTO F_CLAVIER (N_Clavier, CL_Raccourci, CL_Fonction, CL_Interesse, CL_Flag, CL_Affiche, AR_Ref, CO_No) VALUES
  (1, 1, 1, 'BOI001', 0, 'Eau 1,5L', 'BOI001', NULL),
  (1, 2, 1, 'BOI003', 0, 'Cola', 'BOI003', NULL),
  (1, 3, 1, 'ALI003', 0, 'Sucre', 'ALI003', NULL),
  (1, 10, 5, NULL, 1, 'Vendeur', NULL, 1),
  (2, 1, 1, 'ENT001', 0, 'Savon', 'ENT001', NULL)
GO

INSERT INTO F_AFFICHEURCAISSE (CA_No, AC_NumOrdre, AC_Action, AC_Cadrage, AC_Texte) VALUES
  (1, 1, 0, 1, 'Bienvenue'),
  (1, 2, 1, 0, 'Merci de votre visite'),
  (2, 1, 0, 1, 'Bonjour')
GO

INSERT INTO P_SCDREGLEMENT (cbIndice, SCD_Type, JO_NumCli, JO_NumFour, SCD_Arrondir) VALUES
  (1, 0, 'CA01', 'CA01', 1),
  (2, 1, 'BQ1', 'BQ1', 0),
  (3, 2, 'BQ1', NULL, 0),
  (4, 4, 'BQ1', NULL, 0),
  (5, 5, 'XXX', NULL, 0)
GO

INSERT INTO P_SCDCLAVIER (cbIndice, C_Clavier) VALUES
  (1, 'Clavier principal'),
  (2, N'Clavier de réserve')
GO

INSERT INTO P_COMMUNICATION (CO_NomSite, DE_No, CO_SoucheSite, CO_Modele, CO_CdeLast, CO_Accuse, N_Period, CO_Statut, CO_Regime, CO_Transaction, CO_NbFacture, CO_Colisage, CO_TypeColis, AR_RefAttente) VALUES
  ('Site Yopougon', 2, 0, 'Standard', 'BCV00003', 1, 1, 0, 21, 11, 1, 1, 0, 'BOI001')
GO

-- Till inquiry settings: 5, 3, 10 and 4 active columns.
INSERT INTO P_INTERROCAISSE (IC_ListeMvt01, IC_ListeMvt02, IC_ListeMvt03, IC_ListeMvt04, IC_ListeMvt05, IC_ListeMvt06, IC_ListeMvt07, IC_ListeMvt08, IC_ListeMvt09, IC_ListeMvt10, IC_ListeMvt11, IC_ListeMvt12, IC_ListeMvt13, IC_ListeMvt14, IC_ListeMvt15, IC_ListeMvt16, IC_ListeMvt17, IC_ListeMvt18, IC_ListeMvt19, IC_ListeMvt20, IC_ListeDoc01, IC_ListeDoc02, IC_ListeDoc03, IC_ListeDoc04, IC_ListeDoc05, IC_ListeDoc06, IC_ListeDoc07, IC_ListeDoc08, IC_ListeDoc09, IC_ListeDoc10, IC_ListeDoc11, IC_ListeLigne01, IC_ListeLigne02, IC_ListeLigne03, IC_ListeLigne04, IC_ListeLigne05, IC_ListeLigne06, IC_ListeLigne07, IC_ListeLigne08, IC_ListeLigne09, IC_ListeLigne10, IC_ListeLigne11, IC_ListeLigne12, IC_ListeLigne13, IC_ListeLigne14, IC_ListeLigne15, IC_ListeLigne16, IC_ListeLigne17, IC_ListeLigne18, IC_ListeLigne19, IC_ListeLigne20, IC_ListeLigne21, IC_ListeLigne22, IC_ListeLigne23, IC_ListeLigne24, IC_ListeLigne25, IC_ListeLigne26, IC_ListeLigne27, IC_ListeLigne28, IC_ListeLigne29, IC_ListeLigne30, IC_ListeLigne31, IC_ListeLigne32, IC_ListeLigne33, IC_ListeLigne34, IC_ListeTicket01, IC_ListeTicket02, IC_ListeTicket03, IC_ListeTicket04, IC_ListeTicket05, IC_ListeTicket06, IC_ListeTicket07, IC_ListeTicket08, IC_ListeTicket09, IC_ListeTicket10, IC_ListeTicket11, IC_ListeTicket12) VALUES
  (1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)
GO

-- Company file.
INSERT INTO P_DOSSIER (D_RaisonSoc, D_Profession, D_Adresse, D_CodePostal, D_Ville, D_Pays, D_Telephone, D_EMail, D_Siret, D_Identifiant, D_DebutExo01, D_FinExo01, N_DeviseCompte) VALUES
  ('SOCIETE DEMO DISTRIBUTION', 'Distribution alimentaire', 'Avenue Chardy, Plateau', '01 BP 999', 'Abidjan', N'Côte d''Ivoire', '+225 2720303030', 'contact@demo-distribution.ci', 'CI-ABJ-2020-B45', '9876543Z', CONVERT(DATETIME, '2026-01-01', 120), CONVERT(DATETIME, '2026-12-31', 120), 0)
GO
